// Pictures follow the console where it sits on a larger terminal: every
// cursor position in the bytes of a frame, in each mode, is the console
// cell's place plus the console's origin.
#include <gtest/gtest.h>
#include <pty.h>
#include <unistd.h>

#include <cstdlib>
#include <regex>
#include <string>
#include <vector>

#include "common/terminal/terminal_geometry.h"
#include "terminal_picture.h"

using namespace picture;

namespace {

// A pseudo-terminal of the given size, measured as the console measures its own.
void measure_terminal_of(int cols, int rows) {
  int leader = -1, follower = -1;
  struct winsize ws {};
  ws.ws_col = static_cast<unsigned short>(cols);
  ws.ws_row = static_cast<unsigned short>(rows);
  ASSERT_EQ(openpty(&leader, &follower, nullptr, nullptr, &ws), 0);
  terminal::measure_geometry(follower);
  close(leader);
  close(follower);
}

std::vector<std::pair<int, int>> cursor_positions(const std::string& bytes) {
  std::vector<std::pair<int, int>> out;
  const std::regex cup("\x1b\\[([0-9]+);([0-9]+)H");
  for (auto it = std::sregex_iterator(bytes.begin(), bytes.end(), cup); it != std::sregex_iterator(); ++it)
    out.emplace_back(std::stoi((*it)[1]) - 1, std::stoi((*it)[2]) - 1);
  return out;
}

RgbaFrame test_frame() {
  RgbaFrame f;
  f.resize(64, 40);
  for (std::size_t i = 0; i < f.pixels.size(); ++i) f.pixels[i] = static_cast<uint8_t>(i % 4 == 3 ? 255 : i * 7);
  return f;
}

TEST(PictureOffset, EveryModePlacesTheFrameAtTheConsolesOrigin) {
  struct Case {
    const char* align;
    int top, left;
  };
  const Case placements[] = {{"centre", 7, 20}, {"topleft", 0, 0}};
  for (GraphicsMode mode : {GraphicsMode::Symbols, GraphicsMode::Sixel, GraphicsMode::Kitty}) {
    for (const Case& p : placements) {
      SCOPED_TRACE(std::string(p.align) + " mode " + std::to_string(static_cast<int>(mode)));
      setenv("PACK_ALIGN", p.align, 1);
      measure_terminal_of(120, 40);
      TerminalPicture tp(mode, 10, 20);
      const RgbaFrame f = test_frame();
      const CellRect where = tp.place(f.width, f.height);
      const auto at = cursor_positions(tp.render(f, where));
      ASSERT_FALSE(at.empty());
      EXPECT_EQ(at.front(), std::make_pair(where.top + p.top, where.left + p.left));
      // Block symbols place every row themselves.
      if (mode == GraphicsMode::Symbols) {
        ASSERT_EQ(at.size(), static_cast<std::size_t>(where.rows));
        for (int r = 0; r < where.rows; ++r) EXPECT_EQ(at[r], std::make_pair(where.top + r + p.top, where.left + p.left));
      }
    }
  }
  unsetenv("PACK_ALIGN");
  measure_terminal_of(80, 25);
  EXPECT_EQ(terminal::geometry().top, 0);
}

}  // namespace
