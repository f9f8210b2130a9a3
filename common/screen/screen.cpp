// Screen model operations: the cursor never leaves the 80x25 area. The
// teletype wraps as the PC BIOS did: the character written in column 80
// takes the cursor to the next row at once (so a full row followed by CR LF
// leaves an empty row), and the one written in the last cell of the screen
// scrolls it at once. Positioned writes never wrap or scroll.
#include "common/screen/screen.h"

#include <algorithm>
#include <cstring>

namespace screen {

void Screen::clear() {
  Cell blank{' ', m_.attr};
  for (auto& row : m_.cells)
    for (auto& c : row) c = blank;
  m_.row = m_.col = 0;
  if (sink_) sink_->cleared();
}

void Screen::put(uint8_t ch) { put_run(&ch, 1); }

void Screen::put_run(const uint8_t* chars, std::size_t count) {
  while (count > 0) {
    std::size_t room = static_cast<std::size_t>(kCols - m_.col);
    std::size_t n = count < room ? count : room;
    Cell* row = m_.cells[m_.row];
    for (std::size_t i = 0; i < n; ++i) row[m_.col + i] = Cell{chars[i], m_.attr};
    if (sink_) sink_->cells_changed(m_.row, m_.col, static_cast<int>(n));
    chars += n;
    count -= n;
    if (n < room) {
      m_.col += static_cast<int>(n);
    } else if (m_.wrap) {
      m_.col = 0;
      line_feed();
    } else {
      // Wrap off: the rest lands on column 80, the final one stays.
      m_.col = kCols - 1;
      if (count > 0) {
        row[kCols - 1] = Cell{chars[count - 1], m_.attr};
        changed(m_.row, kCols - 1);
        count = 0;
      }
    }
  }
}

void Screen::put_cells(const uint8_t* chars, std::size_t count) {
  std::size_t room = static_cast<std::size_t>(kCols - m_.col);
  std::size_t n = count < room ? count : room;
  if (n == 0) return;
  Cell* row = m_.cells[m_.row];
  for (std::size_t i = 0; i < n; ++i) row[m_.col + i] = Cell{chars[i], m_.attr};
  if (sink_) sink_->cells_changed(m_.row, m_.col, static_cast<int>(n));
  m_.col = std::min(kCols - 1, m_.col + static_cast<int>(n));
}

void Screen::carriage_return() { m_.col = 0; }

void Screen::line_feed() {
  if (m_.row + 1 < kRows) {
    ++m_.row;
  } else {
    scroll_up();
  }
}

void Screen::scroll_up() {
  std::memmove(&m_.cells[0][0], &m_.cells[1][0], sizeof(Cell) * kCols * (kRows - 1));
  Cell blank{' ', m_.attr};
  for (auto& c : m_.cells[kRows - 1]) c = blank;
  if (sink_) sink_->scrolled_up();
}

void Screen::backspace() {
  // As the BIOS teletype: never back onto the row above.
  if (m_.col > 0) --m_.col;
}

void Screen::tab() {
  int next = std::min(kCols - 1, (m_.col / 8 + 1) * 8);
  while (m_.col < next) put(' ');
}

void Screen::bell() {
  if (sink_) sink_->bell();
}

void Screen::move_to(int row, int col) {
  m_.row = std::clamp(row, 0, kRows - 1);
  m_.col = std::clamp(col, 0, kCols - 1);
}

void Screen::clear_to_end_of_line() {
  Cell blank{' ', m_.attr};
  for (int c = m_.col; c < kCols; ++c) set_cell(m_.row, c, blank);
}

void Screen::set_cell(int row, int col, Cell c) {
  if (row < 0 || row >= kRows || col < 0 || col >= kCols) return;
  m_.cells[row][col] = c;
  changed(row, col);
}

void Screen::fill(int top, int left, int bottom, int right, Cell c) {
  top = std::max(top, 0); left = std::max(left, 0);
  bottom = std::min(bottom, kRows - 1); right = std::min(right, kCols - 1);
  for (int r = top; r <= bottom; ++r)
    for (int col = left; col <= right; ++col) set_cell(r, col, c);
}

}  // namespace screen
