// Where a picture goes on the 80x25 console: as large as the area allows,
// centred, with the aspect a 320x200 VGA picture has on the text screen
// (it fills all 80x25 cells, so a pixel is a quarter of a cell wide and an
// eighth high, and every picture is scaled with that pixel shape).
#pragma once

namespace picture {

struct CellRect {
  int top = 0, left = 0;  // 0-based console row and column
  int rows = 0, cols = 0;
  int bottom() const { return top + rows - 1; }
  int right() const { return left + cols - 1; }
  bool operator==(const CellRect&) const = default;
};

CellRect fit_picture(int width, int height, int area_cols, int area_rows);

}  // namespace picture
