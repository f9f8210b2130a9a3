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
std::vector<std::string> notice_rows(int cols, int rows) {
  char out[512];
  const std::string bytes(out, terminal::too_small_notice(cols, rows, out, sizeof out));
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
}

}  // namespace
