// The screen model io of the tests.
#include "model_io.h"

namespace form {

void ModelIo::put(int row, int col, std::string_view chars, uint8_t attr) {
  for (unsigned char c : chars) {
    if (row >= screen::kRows) break;
    if (row >= 0 && col >= 0) model.cells[row][col] = screen::Cell{c, attr};
    if (++col == screen::kCols) {
      col = 0;
      ++row;
    }
  }
  set_cursor(row, col);
}

void ModelIo::set_cursor(int row, int col) {
  if (row >= screen::kRows) {
    row = screen::kRows - 1;
    col = screen::kCols - 1;
  }
  model.row = row < 0 ? 0 : row;
  model.col = col < 0 ? 0 : col > screen::kCols - 1 ? screen::kCols - 1 : col;
}

void ModelIo::save(int top, int left, int bottom, int right, screen::Cell* cells) {
  for (int r = top; r <= bottom; ++r)
    for (int c = left; c <= right; ++c) *cells++ = model.cells[r][c];
}

void ModelIo::restore(int top, int left, int bottom, int right, const screen::Cell* cells) {
  for (int r = top; r <= bottom; ++r)
    for (int c = left; c <= right; ++c) model.cells[r][c] = *cells++;
}

int ModelIo::read_key() {
  if (!queue_.empty()) {
    int k = static_cast<unsigned char>(queue_.front());
    queue_.erase(0, 1);
    return k;
  }
  if (position_ >= keys_.size()) throw KeysUsedUp();
  return static_cast<unsigned char>(keys_[position_++]);
}

std::string ModelIo::text(int row, int col, int length) const {
  std::string s;
  for (int i = 0; i < length && col + i < screen::kCols; ++i)
    s += static_cast<char>(model.cells[row][col + i].ch);
  return s;
}

}  // namespace form
