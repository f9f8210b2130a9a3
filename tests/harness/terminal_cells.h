// Terminal bytes read back as cells: cursor positions (CSI H), line feeds,
// SGR colours (24-bit and palette) and attributes, and UTF-8 glyphs, which
// is what our picture output and tmux's capture-pane -e hold. Enough of a
// terminal to check pictures and captured screens by.
#pragma once
#include <cstdint>
#include <string_view>
#include <vector>

namespace cells_test {

struct Colour {
  int r = -1, g = -1, b = -1;  // -1: the terminal's default (or a palette colour)
  int index = -1;              // a palette colour (SGR 30-37, 90-97, 38;5;N), 0..255
  bool operator==(const Colour&) const = default;
};

struct TermCell {
  char32_t ch = 0;  // 0: never written
  Colour fg, bg;    // as shown: a reverse cell's are swapped
  bool bold = false, blink = false, underline = false, reverse = false;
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
