// The ANSI writer: the exact bytes of small cases, and whole canvases read
// back through the console's own ANSI.SYS interpreter cell for cell.
#include <gtest/gtest.h>

#include "ansi_writer.h"
#include "paint.h"
#include "test_tools.h"

namespace {

using art::Canvas;
using art::Cell;

struct ByteCase {
  const char* name;
  void (*draw)(Canvas&);
  int rows;
  bool final_break;
  std::string expected;
};

class AnsiBytes : public ::testing::TestWithParam<ByteCase> {};

std::string case_name(const ::testing::TestParamInfo<ByteCase>& p) {
  std::string n = p.param.name;
  for (char& ch : n)
    if (ch == ' ') ch = '_';
  return n;
}

TEST_P(AnsiBytes, WritesTheExpectedStream) {
  const ByteCase& c = GetParam();
  Canvas canvas(c.rows);
  c.draw(canvas);
  EXPECT_EQ(art::to_ansi(canvas, {c.final_break}), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, AnsiBytes,
    ::testing::Values(
        ByteCase{"empty", [](Canvas&) {}, 3, false, "\x1b[0m"},
        // Red is SGR 31 although it is PC colour 4; bright is SGR 1.
        ByteCase{"colours", [](Canvas& c) { c.text(0, 0, "ab", 4, 1); c.put(2, 0, 'c', 12, 1); }, 1, false,
                 "\x1b[0m\x1b[31;44mab\x1b[1mc\x1b[0m"},
        // Leaving bright takes a reset, then the colours again.
        ByteCase{"bright off", [](Canvas& c) { c.put(0, 0, 'x', 14, 0); c.put(1, 0, 'y', 6, 0); }, 1, false,
                 "\x1b[0m\x1b[1;33mx\x1b[0;33my\x1b[0m"},
        // Black gaps of two or more cells are skipped with ESC[nC, a
        // coloured background is reset before the line break.
        ByteCase{"gap and break", [](Canvas& c) { c.put(0, 0, 'a', 7, 2); c.put(5, 0, 'b', 7, 0); c.put(0, 1, 'z', 7, 0); },
                 2, false, "\x1b[0m\x1b[42ma\x1b[0m\x1b[4Cb\r\nz\x1b[0m"},
        // Rows stop at column 79, so that no console wraps them.
        ByteCase{"full rows", [](Canvas& c) { c.fill(0, 0, 79, 1, Cell{'#', 7, 0}); }, 2, false,
                 "\x1b[0m" + std::string(79, '#') + "\r\n" + std::string(79, '#') + "\x1b[0m"},
        ByteCase{"only column 80", [](Canvas& c) { c.put(79, 0, '#', 7, 0); c.put(0, 1, 'x', 7, 0); }, 2, false,
                 "\x1b[0m\r\nx\x1b[0m"},
        ByteCase{"final break", [](Canvas& c) { c.put(0, 0, 'q', 7, 0); }, 1, true, "\x1b[0mq\x1b[0m\r\n"}),
    case_name);

// What the screen must show for a canvas cell: its character and colours;
// a blank on black shows nothing, whatever its foreground.
bool same(const Cell& want, const screen::Cell& got) {
  bool blank = (want.ch == ' ') && want.bg == 0;
  if (blank) return got.ch == ' ' && (got.attr & 0x70) == 0;
  uint8_t attr = uint8_t(want.bg << 4 | want.fg);
  if (want.ch == ' ') return got.ch == ' ' && (got.attr & 0x70) == (attr & 0x70);
  if (want.ch == 219) return got.ch == 219 && (got.attr & 0x0F) == want.fg;
  return got.ch == want.ch && got.attr == attr;
}

TEST(AnsiRoundTrip, RandomCanvasesComeBackCellForCell) {
  for (uint32_t seed = 1; seed <= 40; ++seed) {
    art::Rng rng(seed);
    int rows = rng.range(1, 24);
    Canvas canvas(rows);
    static const uint8_t kChars[] = {' ', ' ', ' ', 'A', 176, 177, 178, 219, 220, 223, 250};
    for (int y = 0; y < rows; ++y)
      for (int x = 0; x < 80; ++x)
        if (rng.range(0, 3) != 0)
          canvas.at(x, y) = Cell{kChars[rng.range(0, 10)], uint8_t(rng.range(0, 15)), uint8_t(rng.range(0, 7))};
    testing_tools::Typed t = testing_tools::type_onto_screen(art::to_ansi(canvas));
    ASSERT_EQ(t.scrolls, 0) << "seed " << seed;
    for (int y = 0; y < rows; ++y)
      for (int x = 0; x < 79; ++x)
        ASSERT_TRUE(same(canvas.at(x, y), t.model.cells[y][x]))
            << "seed " << seed << " at " << x << "," << y << " got " << int(t.model.cells[y][x].ch) << "/" << int(t.model.cells[y][x].attr) << " want " << int(canvas.at(x, y).ch) << "/" << int(canvas.at(x, y).fg) << "/" << int(canvas.at(x, y).bg);
    EXPECT_EQ(t.model.attr, 0x07) << "the stream ends with its colours reset";
    EXPECT_LE(t.model.row, rows - 1) << "the stream ends on its last row";
  }
}

TEST(Sauce, RecordFieldsStandWhereReadersLookForThem) {
  std::string r = art::sauce_record({"Sunset Bay", "Moloch", "DRAV", "19940612", 24}, 1234);
  ASSERT_EQ(r.size(), 129u);
  EXPECT_EQ(r[0], '\x1a');
  std::string rec = r.substr(1);
  EXPECT_EQ(rec.substr(0, 7), "SAUCE00");
  EXPECT_EQ(rec.substr(7, 35), "Sunset Bay" + std::string(25, ' '));
  EXPECT_EQ(rec.substr(42, 20), "Moloch" + std::string(14, ' '));
  EXPECT_EQ(rec.substr(62, 4), "DRAV");
  EXPECT_EQ(rec.substr(82, 8), "19940612");
  EXPECT_EQ(uint8_t(rec[90]) | uint8_t(rec[91]) << 8, 1234);
  EXPECT_EQ(rec[94], 1);  // character
  EXPECT_EQ(rec[95], 1);  // ANSi
  EXPECT_EQ(uint8_t(rec[96]), 80);
  EXPECT_EQ(uint8_t(rec[98]), 24);
  EXPECT_EQ(rec.substr(106, 7), "IBM VGA");
}

TEST(Sauce, LongFieldsAreCut) {
  std::string r = art::sauce_record({std::string(50, 't'), std::string(30, 'a'), "DRAV", "19940612", 25}, 0);
  EXPECT_EQ(r.size(), 129u);
  EXPECT_EQ(r.substr(1 + 7, 35), std::string(35, 't'));
  EXPECT_EQ(r.substr(1 + 42, 20), std::string(20, 'a'));
}

}  // namespace
