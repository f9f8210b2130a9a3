// The terminal side of the console: the writer that follows every change
// of the screen model with the bytes that show it (cursor moves, colours as
// exact VGA RGB or the 16 ANSI colours, glyphs as UTF-8).
#pragma once
#include <cstddef>
#include <string_view>

#include "common/terminal/colour_change.h"
#include "common/screen/screen.h"
#include "common/segment/segment.h"

namespace terminal {

class Writer final : public screen::Sink {
 public:
  Writer(segment::Segment* seg, int fd) : seg_(seg), fd_(fd) {}
  ~Writer() override { flush(); }

  void cell_changed(int row, int col) override;
  void scrolled_up() override;
  void cleared() override;
  void cells_changed(int row, int col, int count) override;
  void bell() override { emit("\a"); }

  // Puts the terminal's cursor where the model's is (before a key wait).
  void sync_cursor();
  // The console's cells erased in the model's colours (the model is
  // blank), the rest of a larger terminal left in its own.
  void blank();
  void repaint();
  void raw(std::string_view bytes);
  void emit(std::string_view bytes);
  void flush();
  void forget_state();  // the terminal's cursor and colours are unknown now

 private:
  void move(int row, int col, bool glyph_follows = false);
  void put_glyph(uint8_t ch);
  void set_colours_in_run(const screen::Cell* cells, int i, int count);
  // The colours of `attr` that a cell shows (colour_change.h).
  void set_colours(uint8_t attr, uint8_t needs);
  void blank_console();
  void write_erased_tails();
  // A full buffer is written behind (terminal_output.h) while the other
  // one fills; flush() writes what there is and waits for all of it.
  void write_full_buffer();
  static constexpr std::size_t kBuffer = 65536;
  segment::Segment* seg_;
  int fd_;
  char buffers_[2][kBuffer];
  char* buf_ = buffers_[0];
  std::size_t used_ = 0;
};

}  // namespace terminal
