// The bytes the terminal writer sends for a few cells: colours only where
// a cell shows them, each change one sequence of the parts that differ,
// and the shortest cursor move.
#include <gtest/gtest.h>
#include <unistd.h>

#include <memory>
#include <string>

#include "common/segment/segment.h"
#include "common/terminal/last_screen.h"
#include "common/terminal/terminal_writer.h"

namespace {

struct Put {
  int row, col;
  uint8_t ch, attr;
};

struct WriterCase {
  const char* name;
  std::vector<Put> cells;   // written one at a time, in order, after the first
  std::string expect;       // what the writer sent for all but the first cell
  bool truecolour = true;
  bool ice = false;
  bool wide = false;
};

// Writes the cells through a writer into a pipe; gives the bytes sent
// after the first cell (which sets a known state).
std::string written(const WriterCase& c) {
  auto seg = std::make_unique<segment::Segment>();
  seg->term_row = seg->term_col = seg->term_attr = -1;
  seg->truecolour = c.truecolour;
  seg->ice_colours = c.ice;
  seg->caps.ambiguous_wide = c.wide;
  int fds[2];
  EXPECT_EQ(pipe(fds), 0);
  std::string out;
  {
    terminal::Writer w(seg.get(), fds[1]);
    bool first = true;
    for (const Put& p : c.cells) {
      seg->model.cells[p.row][p.col] = screen::Cell{p.ch, p.attr};
      w.cell_changed(p.row, p.col);
      if (first) {
        w.flush();
        char drop[256];
        ssize_t ignored = read(fds[0], drop, sizeof drop);
        (void)ignored;
        first = false;
      }
    }
    w.flush();
  }
  close(fds[1]);
  char buf[4096];
  for (ssize_t n; (n = read(fds[0], buf, sizeof buf)) > 0;) out.append(buf, static_cast<std::size_t>(n));
  close(fds[0]);
  return out;
}

TEST(TerminalWriter, ColoursOnlyWhereCellsShowThem) {
  const WriterCase table[] = {
      {"a blank keeps the foreground", {{0, 0, 'A', 0x07}, {0, 1, ' ', 0x02}}, " "},
      {"a blank changes only the background", {{0, 0, 'A', 0x07}, {0, 1, ' ', 0x12}}, "\x1b[48;2;0;0;170m "},
      {"a full block keeps the background", {{0, 0, 0xDB, 0x0E}, {0, 1, 0xDB, 0x1E}}, "\xe2\x96\x88"},
      {"a blinking full block shows its background too", {{0, 0, 0xDB, 0x0E}, {0, 1, 0xDB, 0x9E}},
       "\x1b[5;48;2;0;0;170m\xe2\x96\x88"},
      {"blink off is 25, not a reset", {{0, 0, 'x', 0x87}, {0, 1, 'y', 0x07}}, "\x1b[25my"},
      {"foreground and background in one sequence", {{0, 0, 'x', 0x07}, {0, 1, 'y', 0x4E}},
       "\x1b[38;2;255;255;85;48;2;170;0;0my"},
      {"16 colours: bright foreground as 90-97", {{0, 0, 'x', 0x07}, {0, 1, 'y', 0x0C}}, "\x1b[91my", false},
      {"iCE: the blink bit is a bright background", {{0, 0, 'x', 0x07}, {0, 1, 'y', 0xC7}}, "\x1b[101my", false, true},
      {"colours swapped are reverse video", {{0, 0, 'x', 0x42}, {0, 1, 'y', 0x24}}, "\x1b[7my"},
      {"and back", {{0, 0, 'x', 0x42}, {0, 1, 'y', 0x24}, {0, 2, 'z', 0x42}}, "\x1b[7my\x1b[27mz"},
      {"under reverse video a new colour is set where it shows",
       {{0, 0, 'x', 0x42}, {0, 1, 'y', 0x24}, {0, 2, 'z', 0x14}}, "\x1b[7my\x1b[38;2;0;0;170mz"},
      {"16 colours: swapped too", {{0, 0, 'x', 0x42}, {0, 1, 'y', 0x24}}, "\x1b[7my", false},
      // Reverse video has to go off again: it pays only where that is counted in.
      {"16 colours: one short colour is cheaper than a toggle and its way back",
       {{0, 0, 'x', 0x42}, {0, 1, 0xDB, 0x04}}, "\x1b[31m\xe2\x96\x88", false},
      {"24-bit: a toggle is cheaper than one colour", {{0, 0, 'x', 0x42}, {0, 1, 0xDB, 0x04}},
       "\x1b[7m\xe2\x96\x88"},
      {"iCE: a bright background swapped into the foreground", {{0, 0, 'x', 0xC1}, {0, 1, 'y', 0x1C}},
       "\x1b[7my", false, true},
      {"iCE: a full block with the blink bit does not blink", {{0, 0, 0xDB, 0x0E}, {0, 1, 0xDB, 0x9E}},
       "\xe2\x96\x88", true, true},
  };
  for (const WriterCase& c : table) EXPECT_EQ(written(c), c.expect) << c.name;
}

TEST(TerminalWriter, TheFirstChangeResets) {
  auto seg = std::make_unique<segment::Segment>();
  seg->term_row = seg->term_col = seg->term_attr = -1;
  seg->truecolour = 1;
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  {
    terminal::Writer w(seg.get(), fds[1]);
    seg->model.cells[3][0] = screen::Cell{' ', 0x17};
    w.cell_changed(3, 0);
  }
  close(fds[1]);
  char buf[256];
  ssize_t n = read(fds[0], buf, sizeof buf);
  close(fds[0]);
  // Another writer may have left any attribute on: reset, then only what a blank shows.
  EXPECT_EQ(std::string(buf, static_cast<std::size_t>(n)), "\x1b[4H\x1b[0;48;2;0;0;170m ");
}

TEST(TerminalWriter, ShortestMoves) {
  std::vector<Put> full_row;
  for (int col = 0; col < 80; ++col) full_row.push_back({0, col, 'a', 0x07});
  std::vector<Put> full_then_next = full_row;
  full_then_next.push_back({1, 0, 'b', 0x07});
  std::string eighty_nine_a(79, 'a');
  const WriterCase table[] = {
      {"next row's start", {{0, 0, 'a', 0x07}, {0, 1, 'b', 0x07}, {1, 0, 'c', 0x07}}, "b\r\nc"},
      {"forward on the row", {{0, 0, 'a', 0x07}, {0, 6, 'b', 0x07}}, "\x1b[5Cb"},
      {"back on the row", {{0, 9, 'a', 0x07}, {0, 3, 'b', 0x07}}, "\x1b[7Db"},
      {"up", {{5, 0, 'a', 0x07}, {4, 1, 'b', 0x07}}, "\x1b[Ab"},
      {"a full row wraps by itself", full_then_next, eighty_nine_a + "b"},
      {"ambiguous characters drawn wide: absolute moves only",
       {{0, 0, 'a', 0x07}, {0, 6, 'b', 0x07}, {1, 0, 'c', 0x07}}, "\x1b[1;7Hb\x1b[2Hc", true, false, true},
  };
  for (const WriterCase& c : table) EXPECT_EQ(written(c), c.expect) << c.name;
}

// A row of the last screen: every cell with colours of its own, black
// included; runs of blanks erased in their background and stepped over
// where that is shorter, the last cell written; from the terminal's own
// colours to ESC[0m.
TEST(LastScreenRow, EveryCellWithItsOwnBackground) {
  auto cells = [](std::initializer_list<std::pair<int, screen::Cell>> runs) {
    std::vector<screen::Cell> out;
    for (const auto& [n, c] : runs) out.insert(out.end(), static_cast<std::size_t>(n), c);
    return out;
  };
  struct Case {
    const char* name;
    std::vector<screen::Cell> cells;
    bool ice;
    std::string expect;
  };
  const Case table[] = {
      {"black blanks at the end: erased in black, the last cell written", cells({{1, {'A', 0x07}}, {79, {' ', 0x07}}}),
       false, "\x1b[37;40mA\x1b[79X\x1b[78C \x1b[0m"},
      {"a few black blanks are written", cells({{1, {'A', 0x07}}, {1, {' ', 0x07}}, {1, {0, 0x07}}}), false,
       "\x1b[37;40mA  \x1b[0m"},
      {"a coloured bar inside the row: erased in its colour and stepped over",
       cells({{1, {'A', 0x07}}, {20, {' ', 0x17}}, {1, {'B', 0x07}}}), false,
       "\x1b[37;40mA\x1b[44m\x1b[20X\x1b[20C\x1b[40mB\x1b[0m"},
      {"iCE: the blink bit is a bright background", cells({{1, {' ', 0x80}}}), true, "\x1b[100m \x1b[0m"},
      {"without iCE the blink bit shows nothing on a blank", cells({{1, {' ', 0x80}}}), false, "\x1b[40m \x1b[0m"},
      {"a row of nothing but black", cells({{80, {' ', 0x07}}}), false, "\x1b[40m\x1b[80X\x1b[79C \x1b[0m"},
  };
  for (const Case& c : table) {
    char out[terminal::kFlowingRowMax];
    std::size_t len = terminal::flowing_row(c.cells.data(), static_cast<int>(c.cells.size()), false, c.ice, out);
    EXPECT_EQ(std::string(out, len), c.expect) << c.name;
  }
}

// The last screen's rows: up to the last that shows anything on black, or
// to the cursor's row when the cursor stands after text on it.
TEST(LastScreen, RowsUpToWhatShowsOrTheCursor) {
  struct Case {
    const char* name;
    int text_row, bar_row;  // -1: none
    int cursor_row, cursor_col;
    int rows;
  } table[] = {
      {"a blank screen, cursor home", -1, -1, 0, 0, 0},
      {"text, the cursor on the row below it", 2, -1, 3, 0, 3},
      {"black rows between the text and the cursor stay", 2, -1, 9, 0, 9},
      {"the cursor after text on its row", 2, -1, 9, 4, 10},
      {"a coloured bar below the cursor", -1, 24, 0, 0, 25},
  };
  for (const Case& c : table) {
    screen::Model m{};
    for (auto& row : m.cells)
      for (auto& cell : row) cell = {' ', 0x07};
    if (c.text_row >= 0) m.cells[c.text_row][0] = {'x', 0x07};
    if (c.bar_row >= 0) m.cells[c.bar_row][5] = {' ', 0x40};
    m.row = c.cursor_row;
    m.col = c.cursor_col;
    EXPECT_EQ(terminal::last_screen_rows(m, false), c.rows) << c.name;
    static char out[terminal::kLastScreenMax];
    std::size_t n = terminal::last_screen(m, true, false, false, out);
    const std::string text(out, n);
    std::size_t lines = 0;
    for (std::size_t at = text.find("\r\n"); at != std::string::npos; at = text.find("\r\n", at + 1)) ++lines;
    EXPECT_EQ(lines, static_cast<std::size_t>(c.rows)) << c.name;
    if (c.rows > 0) {
      EXPECT_NE(text.find("48;2;0;0;0"), std::string::npos) << c.name << ": black sent as black";
    }
    // In a terminal of 80 columns the colours go on from row to row: the
    // terminal's own come back once, before the last line feed.
    const std::string kept(out, terminal::last_screen(m, true, false, true, out));
    EXPECT_EQ(kept.find("\x1b[0m"), c.rows > 0 ? kept.size() - 6 : std::string::npos) << c.name;
  }
}

// The last screen's row is known whole: two colours that take turns are
// both kept, one shown by reverse video, where a cell-by-cell choice sets
// each colour again (the cheaper change for the cell alone).
TEST(LastScreenRow, TwoColoursTakingTurnsAreToggled) {
  const std::vector<screen::Cell> cells = {{0xDB, 0x0A}, {0xDB, 0x0D}, {0xDB, 0x0A}, {0xDB, 0x0D}};
  char out[terminal::kFlowingRowMax];
  std::size_t len = terminal::flowing_row(cells.data(), static_cast<int>(cells.size()), true, false, out);
  EXPECT_EQ(std::string(out, len),
            "\x1b[38;2;85;255;85m\xe2\x96\x88\x1b[7;48;2;255;85;255m\xe2\x96\x88\x1b[27m\xe2\x96\x88"
            "\x1b[7m\xe2\x96\x88\x1b[0m");
}

}  // namespace
