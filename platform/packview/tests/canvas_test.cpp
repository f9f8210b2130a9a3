// The canvas against the console's own screen (the same rules, so its last
// rows are the screen DOS leaves), cases that tell its rules from others',
// and the kinds of a pack's files.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "art_canvas.h"
#include "common/screen/ansi_parser.h"
#include "common/screen/ansi_screen.h"
#include "harness.h"
#include "pack_files.h"
#include "scroll_counter.h"
#include "common/screen/sauce.h"

namespace {

std::string content_of(const std::string& bytes) {
  sauce::Record s;
  std::size_t n = bytes.size();
  sauce::read(bytes, s, &n);
  std::string out = bytes.substr(0, n);
  const std::size_t eof = out.find('\x1A');
  if (eof != std::string::npos) out.resize(eof);
  return out;
}

TEST(Canvas, ItsLastRowsAreTheScreenTheConsoleLeaves) {
  for (const char* name : {"ans/a2u_md-lof1.ans", "ans/x84_us-path.ans", "ans/alv_n-silove.ans", "ans/alv_cl!-al05.ans",
                           "ans/a2u_xmascard.ans", "ans/enig_MSGLIST.ANS", "ans/x84_jah-menu.ans", "ans/a2u_bbslst11.ans"}) {
    SCOPED_TRACE(name);
    const std::string bytes = content_of(harness::read_file(harness::corpus_path(name)));
    ASSERT_FALSE(bytes.empty());
    harness::ScrollCounter scrolls;
    screen::Model model;
    screen::Screen s(model, &scrolls);
    ansi::Parser parser;
    ansi::ScreenExecutor exec(s);
    parser.feed(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), exec);

    packview::Canvas canvas;
    canvas.draw(bytes);
    const int top = std::max(0, canvas.rows() - screen::kRows);
    EXPECT_EQ(top, scrolls.scrolls);
    int differ = 0;
    for (int r = 0; r < screen::kRows; ++r)
      for (int c = 0; c < screen::kCols; ++c) {
        const screen::Cell a = canvas.at(top + r, c), b = model.cells[r][c];
        if (top + r < canvas.rows() && (a.ch != b.ch || a.attr != b.attr)) ++differ;
      }
    EXPECT_EQ(differ, 0);
  }
}

struct CanvasCase {
  const char* name;
  int width;
  std::string bytes;
  int row, col;
  uint8_t ch, attr;
  int rows;  // canvas rows, 0: not checked
};

class CanvasRules : public testing::TestWithParam<CanvasCase> {};

TEST_P(CanvasRules, PutTheCellWhereDosWould) {
  const CanvasCase& k = GetParam();
  packview::Canvas canvas(k.width);
  canvas.draw(k.bytes);
  EXPECT_EQ(canvas.at(k.row, k.col).ch, k.ch);
  EXPECT_EQ(canvas.at(k.row, k.col).attr, k.attr);
  if (k.rows) { EXPECT_EQ(canvas.rows(), k.rows); }
}

std::string lines(int n) {
  std::string s;
  for (int i = 0; i < n; ++i) s += "L" + std::to_string(i) + "\r\n";
  return s;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CanvasRules,
    testing::Values(
        // A row of exactly 80 then CR LF leaves an empty row (the PC's wrap).
        CanvasCase{"full_row_then_crlf", 80, std::string(80, 'a') + "\r\nb", 2, 0, 'b', 0x07, 3},
        // A wide picture wraps at its own width, not at 80.
        CanvasCase{"wide_wraps_at_its_width", 100, std::string(81, 'a') + "b", 0, 81, 'b', 0x07, 1},
        CanvasCase{"wide_wraps_after_its_last_column", 100, std::string(100, 'a') + "b", 1, 0, 'b', 0x07, 2},
        // After 40 lines the window's top is canvas row 16: CUP is on the window.
        CanvasCase{"cursor_position_is_on_the_window", 80, lines(40) + "\x1B[1;1Hx", 16, 0, 'x', 0x07, 0},
        // A clear blanks the window, never the rows that scrolled past.
        CanvasCase{"clear_keeps_the_rows_above", 80, lines(40) + "\x1B[2J", 0, 0, 'L', 0x07, 0},
        CanvasCase{"clear_blanks_the_window", 80, lines(40) + "\x1B[44m\x1B[2J", 16, 5, ' ', 0x17, 0},
        // A row scrolled in takes the current background.
        CanvasCase{"scrolled_in_row_in_the_background", 80, "\x1B[41m" + lines(25), 25, 70, ' ', 0x47, 0},
        // SGR 90-107 are not ANSI.SYS's: nothing changes.
        CanvasCase{"bright_sgr_ignored", 80, "\x1B[33m\x1B[94;101mz", 0, 0, 'z', 0x06, 0},
        // The cursor never goes above the window.
        CanvasCase{"cursor_up_stops_at_the_window", 80, lines(30) + "\x1B[99Aq", 6, 0, 'q', 0x07, 0}),
    [](const testing::TestParamInfo<CanvasCase>& i) { return std::string(i.param.name); });

TEST(Kinds, FromTheNameAndTheFirstBytes) {
  struct Case {
    const char* name;
    std::string head;
    packview::Kind kind;
    const char* problem;
  } cases[] = {
      {"LOGO.ANS", "\x1B[0m", packview::Kind::Picture, ""},
      {"README.NFO", "text", packview::Kind::Text, ""},
      {"PIC.GIF", "GIF89a", packview::Kind::Gif, ""},
      {"PIC.GIF", "<html>", packview::Kind::Gif, "not a GIF"},
      {"NOEXT", "GIF87a", packview::Kind::Gif, ""},
      {"INTRO.FLI", std::string("\0\0\0\0\x11\xAF", 6), packview::Kind::Animation, ""},
      {"INTRO.FLC", "nothing", packview::Kind::Animation, "not an animation"},
      {"MORE.ZIP", "PK\x03\x04", packview::Kind::Archive, ""},
      {"PAGE.ZIP", "<!DOCTYPE html>", packview::Kind::Archive, "not a ZIP"},
      {"SONG.XM", "Extended Module: ", packview::Kind::Module, ""},
      {"MENU", "\x1B[2Jart", packview::Kind::Picture, ""},
      {"PROG.EXE", "MZ", packview::Kind::Other, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name + std::string(" ") + c.head);
    std::string problem;
    EXPECT_EQ(packview::kind_of(c.name, c.head, &problem), c.kind);
    EXPECT_EQ(problem, c.problem);
  }
}

}  // namespace
