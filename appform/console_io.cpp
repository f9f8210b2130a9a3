// The form's io on the shared console.
#include "console_io.h"

#include <time.h>

#include <cerrno>

#include "common/console/console.h"

namespace form {

void ConsoleIo::put(int row, int col, std::string_view chars, uint8_t attr) {
  // Row by row, so a text never scrolls the screen: the console's own wrap
  // would move past the last row.
  uint8_t kept = console::attr();
  console::set_attr(attr);
  while (!chars.empty() && row < screen::kRows) {
    size_t room = static_cast<size_t>(screen::kCols - col);
    std::string_view piece = chars.substr(0, room);
    console::goto_xy(col, row);
    console::write_glyphs(piece);
    chars.remove_prefix(piece.size());
    col += static_cast<int>(piece.size());
    if (col >= screen::kCols) {
      col = 0;
      ++row;
    }
  }
  console::set_attr(kept);
  set_cursor(row, col);
}

void ConsoleIo::set_cursor(int row, int col) {
  if (row >= screen::kRows) {
    row = screen::kRows - 1;
    col = screen::kCols - 1;
  }
  console::goto_xy(col, row);
}

int ConsoleIo::cursor_row() { return console::cursor_row(); }
int ConsoleIo::cursor_col() { return console::cursor_col(); }
void ConsoleIo::show_cursor(bool visible) { console::set_cursor_visible(visible); }
uint8_t ConsoleIo::attribute() { return console::attr(); }
void ConsoleIo::set_attribute(uint8_t attr) { console::set_attr(attr); }

void ConsoleIo::save(int top, int left, int bottom, int right, screen::Cell* cells) {
  console::save_region(top, left, bottom, right, cells);
}

void ConsoleIo::restore(int top, int left, int bottom, int right, const screen::Cell* cells) {
  console::restore_region(top, left, bottom, right, cells);
}

int ConsoleIo::read_key() { return console::read_key(); }
void ConsoleIo::clear_keys() { console::clear_keys(); }
void ConsoleIo::stuff_keys(std::string_view codes) { console::stuff_keys(codes); }

void ConsoleIo::bell() {
  console::write("\a");
  console::flush();
}

void ConsoleIo::wait_ticks(int ticks) {
  console::flush();
  long long ns = static_cast<long long>(ticks) * 1000000000LL * 10 / 182;
  timespec t{static_cast<time_t>(ns / 1000000000LL), static_cast<long>(ns % 1000000000LL)};
  while (nanosleep(&t, &t) != 0 && errno == EINTR) {
  }
}

}  // namespace form
