// Drawing into the player's picture of 80x25 cells: cells, runs and text
// cut at a column; nothing is drawn outside the screen.
#pragma once
#include <string_view>

#include "common/screen/screen.h"

namespace dmp {

using Frame = screen::Cell[screen::kRows][screen::kCols];

class Painter {
 public:
  explicit Painter(Frame& f) : f_(f) {}
  void put(int row, int col, uint8_t ch, uint8_t attr) {
    if (row >= 0 && row < screen::kRows && col >= 0 && col < screen::kCols) f_[row][col] = screen::Cell{ch, attr};
  }
  // Text in code page 437, cut at `limit` (exclusive column); gives the
  // column after it.
  int text(int row, int col, std::string_view s, uint8_t attr, int limit = screen::kCols - 1) {
    for (unsigned char c : s) {
      if (col >= limit) break;
      put(row, col++, c, attr);
    }
    return col;
  }
  void run(int row, int col, int n, uint8_t ch, uint8_t attr) {
    for (int i = 0; i < n; ++i) put(row, col + i, ch, attr);
  }

 private:
  Frame& f_;
};

// Attributes, background blue.
constexpr uint8_t kFrameAttr = 0x1B, kLabel = 0x17, kValue = 0x1F, kTitle = 0x1E, kDim = 0x18;
constexpr uint8_t kLow = 0x1A, kMid = 0x1E, kHigh = 0x1C;
// The selected channel's number: black on cyan; a muted channel's pattern
// cells: dark grey.
constexpr uint8_t kSelected = 0x30, kMutedCell = 0x08;
// The row playing now in the pattern view: on cyan.
constexpr uint8_t kCurrentRowBackground = 0x30;

}  // namespace dmp
