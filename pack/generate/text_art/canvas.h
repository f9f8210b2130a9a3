// A text-mode picture under construction: 80 columns of code page 437
// characters with a foreground (0..15) and a background (0..7) colour, as
// many rows as the picture needs. Coordinates count from 0.
#pragma once
#include <cstdint>
#include <string_view>
#include <vector>

namespace art {

constexpr int kCols = 80;

struct Cell {
  uint8_t ch = ' ';
  uint8_t fg = 7;
  uint8_t bg = 0;
  bool operator==(const Cell&) const = default;
};

// Code page 437 characters the pictures are drawn with.
namespace cp {
constexpr uint8_t kLight = 176, kMedium = 177, kDark = 178, kFull = 219;
constexpr uint8_t kLower = 220, kUpper = 223, kLeft = 221, kRight = 222;
constexpr uint8_t kDot = 250, kBullet = 249, kSquare = 254, kDegree = 248;
}  // namespace cp

class Canvas {
 public:
  explicit Canvas(int rows) : rows_(rows), cells_(rows * kCols) {}
  int rows() const { return rows_; }
  bool inside(int x, int y) const { return x >= 0 && x < kCols && y >= 0 && y < rows_; }
  Cell& at(int x, int y) { return cells_[y * kCols + x]; }
  const Cell& at(int x, int y) const { return cells_[y * kCols + x]; }

  // All of these clip to the canvas. A colour of -1 keeps the cell's own.
  void put(int x, int y, uint8_t ch, int fg, int bg = -1);
  void text(int x, int y, std::string_view cp437, int fg, int bg = -1);
  void text_centered(int y, std::string_view cp437, int fg, int bg = -1);
  void fill(int x0, int y0, int x1, int y1, Cell c);  // inclusive
  // A frame of single (style 0) or double (style 1) lines, inclusive.
  void frame(int x0, int y0, int x1, int y1, int style, int fg, int bg = -1);
  void blank(int x0, int y0, int x1, int y1) { fill(x0, y0, x1, y1, Cell{}); }

 private:
  int rows_;
  std::vector<Cell> cells_;
};

}  // namespace art
