// Fuzz target: any bytes through the ANSI.SYS stream interpreter onto a
// screen model. The first byte says how the stream is cut into writes.
// Checked: the cursor stays on the screen; the stream written whole and
// written in pieces gives the same screen (sequences may arrive split);
// and the terminal writer, which follows the model only through what the
// screen tells its sink, ends up showing exactly the model.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "common/screen/ansi_parser.h"
#include "common/screen/ansi_screen.h"
#include "fuzz_check.h"
#include "common/screen/screen.h"

namespace {

using screen::kCols;
using screen::kRows;

// What a terminal shows when it does only what the sink is told.
class ShadowSink final : public screen::Sink {
 public:
  // The terminal starts as blank as a new model.
  explicit ShadowSink(const screen::Model& m) : m_(m) {}
  FUZZ_UNTRACED void cell_changed(int row, int col) override {
    FUZZ_CHECK(row >= 0 && row < kRows && col >= 0 && col < kCols, "a changed cell off the screen");
    cells_[row][col] = m_.cells[row][col];
  }
  FUZZ_UNTRACED void cells_changed(int row, int col, int count) override {
    FUZZ_CHECK(count >= 0 && col >= 0 && col + count <= kCols, "a changed run off the row");
    for (int i = 0; i < count; ++i) cell_changed(row, col + i);
  }
  FUZZ_UNTRACED void scrolled_up() override {
    std::memmove(&cells_[0][0], &cells_[1][0], sizeof(screen::Cell) * kCols * (kRows - 1));
    for (auto& c : cells_[kRows - 1]) c = screen::Cell{' ', m_.attr};
  }
  FUZZ_UNTRACED void cleared() override {
    for (auto& row : cells_)
      for (auto& c : row) c = screen::Cell{' ', m_.attr};
  }
  void bell() override {}

  FUZZ_UNTRACED bool shows(const screen::Model& m) const {
    for (int r = 0; r < kRows; ++r)
      for (int c = 0; c < kCols; ++c)
        if (cells_[r][c].ch != m.cells[r][c].ch || cells_[r][c].attr != m.cells[r][c].attr) return false;
    return true;
  }

 private:
  const screen::Model& m_;
  screen::Cell cells_[kRows][kCols];
};

FUZZ_UNTRACED bool same_screen(const screen::Model& a, const screen::Model& b) {
  for (int r = 0; r < kRows; ++r)
    for (int c = 0; c < kCols; ++c)
      if (a.cells[r][c].ch != b.cells[r][c].ch || a.cells[r][c].attr != b.cells[r][c].attr) return false;
  return a.row == b.row && a.col == b.col && a.attr == b.attr && a.wrap == b.wrap && a.saved_row == b.saved_row &&
         a.saved_col == b.saved_col;
}

FUZZ_UNTRACED void check_cursor(const screen::Model& m) {
  FUZZ_CHECK(m.row >= 0 && m.row < kRows && m.col >= 0 && m.col < kCols, "cursor off the screen");
  FUZZ_CHECK(m.saved_row >= 0 && m.saved_row < kRows && m.saved_col >= 0 && m.saved_col < kCols,
             "saved cursor off the screen");
}

}  // namespace

extern "C" FUZZ_UNTRACED int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const uint8_t cut = data[0];
  const uint8_t* bytes = data + 1;
  const std::size_t length = size - 1;

  // Written whole, with the terminal's shadow following.
  screen::Model whole;
  ShadowSink shadow(whole);
  screen::Screen whole_screen(whole, &shadow);
  ansi::Parser whole_parser;
  ansi::ScreenExecutor whole_exec(whole_screen);
  whole_parser.feed(bytes, length, whole_exec);
  check_cursor(whole);
  FUZZ_CHECK(shadow.shows(whole), "the terminal's shadow differs from the model");

  // Written in pieces: 0 byte by byte, otherwise pieces of 1 to `cut`
  // bytes in a pattern set by the same byte.
  screen::Model pieces;
  screen::Screen pieces_screen(pieces, nullptr);
  ansi::Parser pieces_parser;
  ansi::ScreenExecutor pieces_exec(pieces_screen);
  uint32_t state = cut * 2654435761u + 1;
  for (std::size_t at = 0; at < length;) {
    std::size_t n = 1;
    if (cut != 0) {
      state = state * 1103515245u + 12345u;
      n = 1 + (state >> 16) % cut;
    }
    if (n > length - at) n = length - at;
    pieces_parser.feed(bytes + at, n, pieces_exec);
    check_cursor(pieces);
    at += n;
  }
  FUZZ_CHECK(same_screen(whole, pieces), "the stream in pieces gives another screen than whole");
  return 0;
}
