// Terminal bytes read back as cells: cursor positions (CSI H), line feeds,
// 24-bit SGR colours and UTF-8 glyphs, which is what our picture output and
// tmux's capture-pane -e hold. Enough of a terminal to check pictures by.
#pragma once
#include <cstdint>
#include <string_view>
#include <vector>

namespace cells_test {

struct Colour {
  int r = -1, g = -1, b = -1;  // -1: the terminal's default
  bool operator==(const Colour&) const = default;
};

struct TermCell {
  char32_t ch = 0;  // 0: never written
  Colour fg, bg;
};

struct Grid {
  int rows, cols;
  std::vector<TermCell> cells;
  int unknown_sequences = 0;
  Grid(int r, int c) : rows(r), cols(c), cells(static_cast<std::size_t>(r) * c) {}
  TermCell& at(int row, int col) { return cells[static_cast<std::size_t>(row) * cols + col]; }
  const TermCell& at(int row, int col) const { return cells[static_cast<std::size_t>(row) * cols + col]; }
};

// `lf_is_newline`: a line feed also returns to column 0 (capture-pane text).
void feed(Grid& grid, std::string_view bytes, bool lf_is_newline);

// How much of a block-element cell the foreground covers (0..1); -1 for a
// glyph that is not a block element or space.
double block_coverage(char32_t ch);

}  // namespace cells_test
