// Terminal writer. It keeps what the terminal shows (cursor, attribute) in
// the segment, so a child continues where its parent stopped and only moves
// or recolours when it must.
#include "common/terminal/terminal_writer.h"

#include <unistd.h>

#include <cstdio>
#include <cstring>

#include "common/terminal/colour_change.h"
#include "common/screen/cp437.h"
#include "common/terminal/session_record.h"
#include "common/terminal/terminal_geometry.h"
#include "common/terminal/terminal_output.h"

namespace terminal {
namespace {

constexpr uint32_t kAllRows = (1u << screen::kRows) - 1;

// Decimal digits of 0..999 without printf (the writer formats a number for
// nearly every cell it moves to).
char* put_number(char* out, int n) {
  if (n >= 100) *out++ = static_cast<char>('0' + n / 100);
  if (n >= 10) *out++ = static_cast<char>('0' + n / 10 % 10);
  *out++ = static_cast<char>('0' + n % 10);
  return out;
}

}  // namespace

void Writer::emit(std::string_view bytes) {
  if (bytes.size() <= kBuffer - used_) {
    // Most pieces are a glyph of 1 to 3 bytes: copied by hand.
    char* out = buf_ + used_;
    for (char c : bytes) *out++ = c;
    used_ += bytes.size();
    return;
  }
  write_full_buffer();
  if (bytes.size() > kBuffer) {
    flush();
    if (!geometry().too_small) {
      write_all(fd_, bytes.data(), bytes.size());
      record::output(bytes.data(), bytes.size());
    }
    return;
  }
  std::memcpy(buf_ + used_, bytes.data(), bytes.size());
  used_ += bytes.size();
}

void Writer::write_full_buffer() {
  if (used_ == 0) return;
  // While the terminal is too small it shows the notice, not the pack: the
  // segment keeps the truth, and a repaint shows it when there is room.
  if (!geometry().too_small) {
    write_behind(fd_, buf_, used_);
    record::output(buf_, used_);
  }
  buf_ = buf_ == buffers_[0] ? buffers_[1] : buffers_[0];
  used_ = 0;
}

void Writer::flush() {
  wait_for_output();
  if (used_ == 0) return;
  if (!geometry().too_small) {
    write_all(fd_, buf_, used_);
    record::output(buf_, used_);
  }
  used_ = 0;
}

void Writer::forget_state() {
  seg_->term_row = seg_->term_col = seg_->term_attr = -1;
}

namespace {

// ESC [ n letter, with n left out when it is 1.
char* put_relative(char* p, int n, char letter) {
  *p++ = '\x1b';
  *p++ = '[';
  if (n > 1) p = put_number(p, n);
  *p++ = letter;
  return p;
}

}  // namespace

// The shortest way there, of: the pending wrap of a full row (for a glyph
// that follows at once), CR and LF, moves up, down, back and forward, and
// the absolute position with its defaults left out. CR needs the console
// at the terminal's left edge and the wrap exactly the terminal's width;
// the relative moves a known position that is not waiting to wrap, and a
// font that keeps ambiguous characters narrow (else the terminal's column
// is not ours, and only absolute positions put each row right again).
void Writer::move(int row, int col, bool glyph_follows) {
  const int from_row = seg_->term_row, from_col = seg_->term_col;
  if (from_row == row && from_col == col) return;
  const Geometry& g = geometry();
  const bool narrow = !seg_->caps.ambiguous_wide;
  const bool at_left_edge = g.left == 0;
  const bool known = from_row >= 0 && from_col >= 0;
  const bool wrap_pending = known && from_col == screen::kCols;
  seg_->term_row = row;
  seg_->term_col = col;
  if (wrap_pending && glyph_follows && row == from_row + 1 && col == 0 && at_left_edge &&
      (g.cols == 0 || g.cols == screen::kCols) && narrow)
    return;  // the terminal wraps by itself at the next glyph
  char best[24], candidate[24];
  std::size_t best_length;
  {
    char* p = best;
    *p++ = '\x1b';
    *p++ = '[';
    const int term_row = row + 1 + g.top, term_col = col + 1 + g.left;
    if (term_row > 1 || term_col > 1) p = put_number(p, term_row);
    if (term_col > 1) {
      *p++ = ';';
      p = put_number(p, term_col);
    }
    *p++ = 'H';
    best_length = static_cast<std::size_t>(p - best);
  }
  auto consider = [&](char* end) {
    std::size_t n = static_cast<std::size_t>(end - candidate);
    if (n < best_length) {
      std::memcpy(best, candidate, n);
      best_length = n;
    }
  };
  if (known && narrow) {
    char* p;
    // CR first, then down and across (from a pending wrap too).
    if (at_left_edge) {
      p = candidate;
      *p++ = '\r';
      if (row > from_row) {
        if (row == from_row + 1) *p++ = '\n';
        else p = put_relative(p, row - from_row, 'B');
      } else if (row < from_row) {
        p = put_relative(p, from_row - row, 'A');
      }
      if (col > 0) p = put_relative(p, col, 'C');
      consider(p);
    }
    // Vertically first (LF never from a pending wrap), then across from
    // the column there.
    p = candidate;
    if (row > from_row) {
      if (row == from_row + 1 && !wrap_pending) *p++ = '\n';
      else p = put_relative(p, row - from_row, 'B');
    } else if (row < from_row) {
      p = put_relative(p, from_row - row, 'A');
    }
    if (!wrap_pending) {
      if (col > from_col) consider(put_relative(p, col - from_col, 'C'));
      else if (col < from_col) consider(put_relative(p, from_col - col, 'D'));
      else consider(p);
    }
  }
  emit({best, best_length});
}

void Writer::set_colours(uint8_t attr, uint8_t needs) {
  if (!must_change(seg_->term_attr, attr, needs, seg_->ice_colours)) return;
  if (used_ + kColourChangeRoom > kBuffer) write_full_buffer();
  used_ += colour_sequence(seg_->term_attr, attr, needs, seg_->truecolour, seg_->ice_colours, buf_ + used_);
}

// For a cell of a run: when a change is due, the parts this cell does not
// show go along in the same sequence as the next cells that show them want
// them (a blank's sequence carries the foreground of the text after it).
void Writer::set_colours_in_run(const screen::Cell* cells, int i, int count) {
  // Straight into the buffer, as the glyphs.
  if (used_ + kColourChangeRoom > kBuffer) write_full_buffer();
  used_ += run_sequence(seg_->term_attr, cells, i, count, seg_->truecolour, seg_->ice_colours, false, buf_ + used_);
}

void Writer::cell_changed(int row, int col) {
  const screen::Cell& c = seg_->model.cells[row][col];
  if (seg_->term_row != row || seg_->term_col != col) move(row, col, true);
  set_colours(c.attr, needs_of(c, seg_->ice_colours));
  put_glyph(c.ch);
  // After the last column the terminal waits to wrap with the next glyph
  // (term_col kCols), unless a move comes first.
  seg_->term_col = col + 1;
  if (col == screen::kCols - 1) seg_->tails_erased &= ~(1u << row);
}

void Writer::put_glyph(uint8_t ch) {
  // The glyph goes straight into the buffer: this is the hot path of "type".
  if (used_ + 4 > kBuffer) write_full_buffer();
  std::string_view g = cp437::glyph(ch);
  std::memcpy(buf_ + used_, g.data(), 4);  // the table keeps 4 bytes a glyph
  used_ += g.size();
}

void Writer::cells_changed(int row, int col, int count) {
  if (seg_->term_row != row || seg_->term_col != col) move(row, col, true);
  const screen::Cell* cells = &seg_->model.cells[row][col];
  const bool ice = seg_->ice_colours;
  // The cells of a run mostly share one attribute: what the terminal shows
  // right of it is worked out again only after a change.
  int right_of = -1;
  uint8_t right = 0;
  for (int i = 0; i < count; ++i) {
    const screen::Cell c = cells[i];
    if (c.attr != right_of || (needs_of(c, ice) & ~right)) {
      set_colours_in_run(cells, i, count);
      right_of = c.attr;
      right = parts_right(seg_->term_attr, c.attr, ice);
    }
    put_glyph(c.ch);
  }
  seg_->term_col = col + count;
  if (col + count == screen::kCols) seg_->tails_erased &= ~(1u << row);
}

void Writer::scrolled_up() {
  // The scroll region is the console's 25 rows; a line feed on its last row
  // scrolls just it. The new row takes the model's current attribute.
  const Geometry& g = geometry();
  if (!g.margins) {
    set_colours(seg_->model.attr, kNeedBackground | kForErase);
    // The terminal fills the new row with that background, as the model does.
    emit("\x1b[25;1H\n");
  } else {
    // The terminal's row is wider than the console's: it comes in with the
    // terminal's own background, and the console's part is blanked after.
    emit("\x1b[0m");
    seg_->term_attr = -1;
    seg_->term_row = seg_->term_col = -1;
    move(screen::kRows - 1, 0);
    emit("\n");
    set_colours(seg_->model.attr, kNeedBackground | kForErase);
    emit("\x1b[80X");
  }
  seg_->term_row = 24;
  seg_->term_col = 0;
  seg_->tails_erased = (seg_->tails_erased >> 1) | 1u << (screen::kRows - 1);
}

void Writer::blank_console() {
  // Only the console's cells take its colours; the rest of a larger
  // terminal keeps the terminal's own background.
  emit("\x1b[0m\x1b[H\x1b[2J");
  seg_->term_attr = -1;
  for (int r = 0; r < screen::kRows; ++r) {
    seg_->term_row = seg_->term_col = -1;
    move(r, 0);
    set_colours(seg_->model.cells[r][0].attr, kNeedBackground | kForErase);
    emit("\x1b[80X");
  }
  seg_->tails_erased = kAllRows;
}

void Writer::blank() {
  // Black is a colour: the console's cells are erased in its own, the
  // terminal's background shows only around them.
  forget_state();
  if (geometry().margins) {
    blank_console();
  } else {
    set_colours(seg_->model.cells[0][0].attr, kNeedBackground | kForErase);
    emit("\x1b[H\x1b[2J");
    seg_->tails_erased = kAllRows;
  }
  seg_->term_row = seg_->term_col = -1;
}

void Writer::write_erased_tails() {
  // tmux keeps an erased cell's background but reads a row back only up
  // to its last written cell: the last cell of such a row is written.
  if (!seg_->caps.under_tmux) return;
  for (int r = 0; r < screen::kRows; ++r)
    if (seg_->tails_erased & (1u << r)) cell_changed(r, screen::kCols - 1);
  seg_->tails_erased = 0;
}

void Writer::cleared() {
  if (seg_->picture_holder != getpid()) {
    if (seg_->ice_colours) { seg_->ice_colours = 0; forget_state(); }
    seg_->pixel.nine_dots = 0;  // so does the letter spacing of the pixel screen
  }
  set_colours(seg_->model.attr, kNeedBackground | kForErase);
  if (seg_->overdrawn) emit("\x1b_Ga=d\x1b\\");  // pictures placed as kitty graphics go too
  if (geometry().margins) {
    blank_console();
    seg_->term_row = seg_->term_col = -1;
    move(0, 0);
  } else {
    emit("\x1b[H\x1b[2J");
    seg_->tails_erased = kAllRows;
  }
  seg_->term_row = 0;
  seg_->term_col = 0;
  seg_->overdrawn = 0;
}

void Writer::sync_cursor() {
  write_erased_tails();
  move(seg_->model.row, seg_->model.col);
}

void Writer::repaint() {
  forget_state();
  if (seg_->overdrawn) emit("\x1b_Ga=d\x1b\\");
  // The terminal may have a new size: the scroll region goes with the
  // console's rows again.
  char region[24];
  const Geometry& g = geometry();
  int n = std::snprintf(region, sizeof region, "\x1b[%d;%dr", g.top + 1, g.top + screen::kRows);
  emit("\x1b[0m\x1b[r");
  emit({region, static_cast<std::size_t>(n)});
  emit("\x1b[H\x1b[2J");
  for (int r = 0; r < screen::kRows; ++r)
    for (int c = 0; c < screen::kCols; ++c) cell_changed(r, c);
  sync_cursor();
  seg_->overdrawn = 0;
}

void Writer::raw(std::string_view bytes) {
  flush();
  if (!geometry().too_small) {
    write_all(fd_, bytes.data(), bytes.size());
    record::output(bytes.data(), bytes.size());
  }
  forget_state();
}

}  // namespace terminal
