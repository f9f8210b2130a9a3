// A picture's whole canvas, as an art viewer keeps it: the ANSI.SYS stream
// carried out with the console's rules (DOS's wrap, the 25-row screen that
// scrolls), except that what scrolls off the top is kept, and the rows may
// be wider than 80 where the picture's SAUCE says so. For an 80-column
// picture the last 25 rows are the screen DOS leaves.
#pragma once
#include <cstdint>
#include <string_view>
#include <vector>

#include "common/screen/screen.h"

namespace packview {

constexpr int kMaxCanvasWidth = 1024;
// A picture that would grow past this many rows is cut there.
constexpr int kMaxCanvasRows = 20000;

class Canvas {
 public:
  explicit Canvas(int width = screen::kCols);
  int width() const { return width_; }
  // Rows written or reached by the cursor (at least 1).
  int rows() const { return rows_; }
  screen::Cell at(int row, int col) const;

  // Carries out the picture's bytes (up to a DOS end-of-file byte).
  void draw(std::string_view bytes);

  // The executor's operations, on the 25-row window whose top is `top_`.
  void put(uint8_t ch);
  void control(uint8_t ch);
  void csi(char final, char private_marker, const int* params, int count);

 private:
  screen::Cell& cell(int row, int col);  // grows the canvas
  void line_feed();
  void move_to(int row, int col);
  void fill(int row, int from, int to);  // window row, columns from..to, in the current background
  void reach(int canvas_row);

  int width_;
  int rows_ = 1;
  std::vector<screen::Cell> cells_;
  int top_ = 0;            // canvas row shown on the window's first row
  int row_ = 0, col_ = 0;  // cursor in the window
  int saved_row_ = 0, saved_col_ = 0;
  uint8_t attr_ = 0x07;
  bool wrap_ = true;
};

}  // namespace packview
