// Where the console sits on terminals of every size, and the notice of one
// that is too small: a table of sizes.
#include "common/terminal/terminal_geometry.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

using terminal::Align;
using terminal::geometry_for;

TEST(TerminalGeometry, PlaceOfTheConsoleForEachSize) {
  struct Case {
    int cols, rows;
    Align align;
    int top, left;
    bool too_small, margins;
  };
  const Case table[] = {
      {80, 25, Align::Centre, 0, 0, false, false},
      {0, 0, Align::Centre, 0, 0, false, false},     // not reported: as 80x25
      {0, 40, Align::Centre, 0, 0, false, false},
      {120, 40, Align::Centre, 7, 20, false, true},  // (W-80)/2, (H-25)/2
      {81, 26, Align::Centre, 0, 0, false, true},    // rounded down
      {83, 28, Align::Centre, 1, 1, false, true},
      {200, 25, Align::Centre, 0, 60, false, true},
      {120, 40, Align::TopLeft, 0, 0, false, true},
      {79, 25, Align::Centre, 0, 0, true, false},
      {80, 24, Align::Centre, 0, 0, true, false},
      {70, 20, Align::Centre, 0, 0, true, false},
      {200, 10, Align::Centre, 0, 0, true, false},
  };
  for (const Case& c : table) {
    SCOPED_TRACE(std::to_string(c.cols) + "x" + std::to_string(c.rows));
    const terminal::Geometry g = geometry_for(c.cols, c.rows, c.align);
    EXPECT_EQ(g.top, c.top);
    EXPECT_EQ(g.left, c.left);
    EXPECT_EQ(g.too_small, c.too_small);
    EXPECT_EQ(g.margins, c.margins);
  }
}

// The pixel screen needs 640x400 pixels, in whatever rows and columns.
TEST(TerminalGeometry, ThePixelScreenNeedsPixelsNotCells) {
  struct Case {
    int cols, rows, cell_w, cell_h;
    bool too_small;
    int top, left;
  } table[] = {
      {80, 24, 10, 20, false, 0, 0},   // xterm's default size, a 10x20 font: 800x480
      {80, 25, 8, 16, false, 0, 0},    // exactly 640x400
      {80, 24, 8, 16, true, 0, 0},     // 640x384
      {64, 20, 10, 20, false, 0, 0},   // 640x400 in fewer cells
      {63, 30, 10, 20, true, 0, 0},
      {80, 24, 6, 13, true, 0, 0},     // the "fixed" font: 480x312
      {132, 43, 10, 20, false, 9, 26}, // the console's cells centred for pictures
  };
  for (const Case& c : table) {
    SCOPED_TRACE(std::to_string(c.cols) + "x" + std::to_string(c.rows) + " of " + std::to_string(c.cell_w) + "x" +
                 std::to_string(c.cell_h));
    const terminal::Geometry g = geometry_for(c.cols, c.rows, Align::Centre, c.cell_w, c.cell_h);
    EXPECT_EQ(g.too_small, c.too_small);
    EXPECT_EQ(g.cell_width, c.cell_w);
    if (!c.too_small) {
      EXPECT_EQ(g.top, c.top);
      EXPECT_EQ(g.left, c.left);
    }
  }
  EXPECT_EQ(geometry_for(80, 24, Align::Centre, 0, 0).too_small, true) << "text needs 80x25 cells";
}

TEST(TerminalGeometry, AlignFromTheEnvironment) {
  const std::pair<const char*, Align> table[] = {
      {"topleft", Align::TopLeft}, {"centre", Align::Centre}, {"center", Align::Centre}, {"", Align::Centre}};
  for (const auto& [value, align] : table) {
    setenv("PACK_ALIGN", value, 1);
    EXPECT_EQ(terminal::align_from_environment(), align) << value;
  }
  unsetenv("PACK_ALIGN");
  EXPECT_EQ(terminal::align_from_environment(), Align::Centre);
}

// The notice's lines, centred in what there is, as a terminal would place them.
std::vector<std::string> notice_rows(int cols, int rows, int cell_w = 0, int cell_h = 0) {
  char out[512];
  const terminal::Geometry g = geometry_for(cols, rows, Align::Centre, cell_w, cell_h);
  const std::string bytes(out, terminal::too_small_notice(g, out, sizeof out));
  std::vector<std::string> screen(rows, std::string(cols, ' '));
  int r = 0, c = 0;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    if (bytes[i] == '\x1b') {
      std::size_t end = bytes.find_first_of("HJmr", i + 2);
      if (bytes[end] == 'H' && end > i + 2 && std::sscanf(bytes.c_str() + i + 2, "%d;%d", &r, &c) == 2) {
        --r;
        --c;
      }
      i = end;
      continue;
    }
    // Past the edge the notice would wrap: it must not.
    if (r >= rows || c >= cols) return {"written outside the terminal"};
    screen[r][c++] = bytes[i];
  }
  return screen;
}

TEST(TerminalGeometry, TheNoticeSaysTheSizeWhatIsNeededAndWhatToDo) {
  auto s = notice_rows(70, 20);
  EXPECT_EQ(s[8], std::string(23, ' ') + "This terminal is 70x20." + std::string(24, ' '));
  EXPECT_NE(s[9].find("The pack needs 80x25:"), std::string::npos);
  EXPECT_NE(s[10].find("enlarge the window."), std::string::npos);
  // Narrow and low terminals get what fits, never a wrapped line.
  s = notice_rows(12, 2);
  EXPECT_EQ(s[0], "This termina");
  EXPECT_EQ(s[1], "The pack nee");
  s = notice_rows(1, 1);
  EXPECT_EQ(s[0], "T");
  // The pixel screen counts pixels.
  s = notice_rows(80, 24, 6, 13);
  EXPECT_NE(s[10].find("This terminal is 480x312 pixels."), std::string::npos);
  EXPECT_NE(s[11].find("The pack needs 640x400:"), std::string::npos);
}

}  // namespace
