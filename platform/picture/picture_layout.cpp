#include "picture_layout.h"

#include <algorithm>
#include <cmath>

namespace picture {

CellRect fit_picture(int width, int height, int area_cols, int area_rows) {
  CellRect r;
  if (width <= 0 || height <= 0 || area_cols <= 0 || area_rows <= 0) return r;
  // Cells are counted as 4 x 8 VGA pixels: scale so the picture fits.
  const double scale = std::min(4.0 * area_cols / width, 8.0 * area_rows / height);
  r.cols = std::clamp(static_cast<int>(std::lround(width * scale / 4.0)), 1, area_cols);
  r.rows = std::clamp(static_cast<int>(std::lround(height * scale / 8.0)), 1, area_rows);
  r.left = (area_cols - r.cols) / 2;
  r.top = (area_rows - r.rows) / 2;
  return r;
}

}  // namespace picture
