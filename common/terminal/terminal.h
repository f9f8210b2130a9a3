// The terminal side of the console: the writer that follows every change
// of the screen model with the bytes that show it (cursor moves, colours as
// exact VGA RGB or the 16 ANSI colours, glyphs as UTF-8), and the set-up of
// the terminal with its undo.
#pragma once
#include <cstddef>
#include <string_view>

#include "common/terminal/colour_change.h"
#include "common/screen/screen.h"
#include "common/segment/segment.h"
#include "common/segment/terminal_saved.h"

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

// One row of cells as text that flows from wherever the cursor is (the
// last screen, written to the normal screen at the end): the glyphs with
// only the colour changes that a cell shows (a blank shows no foreground,
// a full block no background), from the terminal's own colours at the
// start to "ESC[0m" at the end (when it set any). Blink is not shown; with `ice` the blink
// bit is a bright background. OUT needs kFlowingRowMax bytes.
constexpr std::size_t kFlowingRowMax = screen::kCols * (4 + kColourChangeRoom) + 8;
std::size_t flowing_row(const screen::Cell* cells, int count, bool truecolour, bool ice, char* out);
// How many of the `count` cells the last screen writes: up to the last one
// that shows anything on a black screen. Blanks on black after it are left
// to the terminal's own background; a blank of any other background (a
// coloured bar, with `ice` a bright one) shows, and stays.
int shown_length(const screen::Cell* cells, int count, bool ice);

// Terminal set-up by the program that owns it: raw input, alternate screen,
// scroll region of 25 rows. The user's settings and the undo of every
// change are kept in `saved` (in the console segment); restore() puts them
// back (also from a signal handler: it only writes saved bytes).
void setup(int in_fd, int out_fd, Saved* saved);
// A later change of the terminal's modes (its palette set, a pixel screen)
// records the bytes that reverse it: they are written before the undo of
// the earlier changes. False when there is no room, or nothing was set up.
bool add_undo(std::string_view bytes);
void restore();
bool is_set_up();
// For a program whose console's creator is gone: puts the terminal back
// from the segment (once for the whole run; false when another program
// did, or nothing was set up). Safe in a signal handler. SIGTTOU is
// ignored from then on: the program is to end.
bool restore_for_gone_creator(Saved* saved);
// Size of the terminal, 0 when unknown.
void size(int out_fd, int* cols, int* rows);

}  // namespace terminal
