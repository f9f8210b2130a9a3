// The last screen: the console's rows as text that flows on the terminal's
// normal screen, written when the pack ends.
#include "common/terminal/last_screen.h"

#include <cstring>

#include "common/screen/cp437.h"

namespace terminal {
namespace {

bool is_blank(screen::Cell c) { return c.ch == ' ' || c.ch == 0 || c.ch == 0xFF; }

// The background a blank shows (with iCE the blink bit is a bright one).
int blank_background(screen::Cell c, bool ice) { return ((c.attr >> 4) & 7) | (ice && (c.attr & 0x80) ? 8 : 0); }

int digits(int n) { return n >= 10 ? 2 : 1; }

// ESC [ n letter, n left out when it is 1.
char* put_step(char* p, int n, char letter) {
  *p++ = '\x1b';
  *p++ = '[';
  if (n > 1) {
    if (n >= 10) *p++ = static_cast<char>('0' + n / 10);
    *p++ = static_cast<char>('0' + n % 10);
  }
  *p++ = letter;
  return p;
}

int step_length(int n) { return n > 1 ? 3 + digits(n) : 3; }

}  // namespace

int shown_length(const screen::Cell* cells, int count, bool ice) {
  while (count > 0) {
    const screen::Cell c = cells[count - 1];
    const bool on_black = (c.attr & 0x70) == 0 && !(ice && (c.attr & 0x80));
    if (!is_blank(c) || !on_black) break;
    --count;
  }
  return count;
}

int last_screen_rows(const screen::Model& m, bool ice) {
  int rows = m.col > 0 ? m.row + 1 : m.row;
  for (int r = screen::kRows - 1; r >= rows; --r)
    if (shown_length(m.cells[r], screen::kCols, ice) > 0) return r + 1;
  return rows;
}

std::size_t flowing_row(const screen::Cell* cells, int count, bool truecolour, bool ice, char* out) {
  int state = kColoursReset;
  std::size_t n = row_cells(cells, count, truecolour, ice, state, out);
  if (state != kColoursReset) {
    std::memcpy(out + n, "\x1b[0m", 4);
    n += 4;
  }
  return n;
}

std::size_t row_cells(const screen::Cell* cells, int count, bool truecolour, bool ice, int& state, char* out) {
  char* p = out;
  for (int i = 0; i < count;) {
    if (is_blank(cells[i])) {
      // A run of blanks of one background: erased in it (the terminal
      // fills with the background set) and stepped over, where that is
      // shorter than the blanks. The run at the row's end has its last
      // cell written, so that the row is written to its end.
      const int bg = blank_background(cells[i], ice);
      int j = i + 1, glyph_bytes = static_cast<int>(cp437::glyph(cells[i].ch).size());
      while (j < count && is_blank(cells[j]) && blank_background(cells[j], ice) == bg)
        glyph_bytes += static_cast<int>(cp437::glyph(cells[j++].ch).size());
      const int n = j - i;
      const bool at_end = j == count;
      // Beside the run's own cost, one change more after an inner run: the
      // blanks' sequence would have carried the next cell's foreground.
      const int erased = step_length(n) + (at_end ? (n > 1 ? step_length(n - 1) : 0) + 1 : step_length(n) + 4);
      if (erased < glyph_bytes) {
        p += colour_sequence(state, cells[i].attr, kNeedBackground | kForErase, truecolour, ice, p);
        p = put_step(p, n, 'X');
        if (at_end) {
          if (n > 1) p = put_step(p, n - 1, 'C');
          *p++ = ' ';
        } else {
          p = put_step(p, n, 'C');
        }
        i = j;
        continue;
      }
    }
    p += run_sequence(state, cells, i, count, truecolour, ice, true, p);
    std::string_view g = cp437::glyph(cells[i].ch);
    std::memcpy(p, g.data(), g.size());
    p += g.size();
    ++i;
  }
  return static_cast<std::size_t>(p - out);
}

std::size_t last_screen(const screen::Model& m, bool truecolour, bool ice, bool keep_colours, char* out) {
  std::size_t n = 0;
  const int rows = last_screen_rows(m, ice);
  int state = kColoursReset;
  for (int r = 0; r < rows; ++r) {
    if (keep_colours) {
      n += row_cells(m.cells[r], screen::kCols, truecolour, ice, state, out + n);
      // A line feed on the last row scrolls in a row of the colours set:
      // the next row writes all of it; after the last one the terminal's
      // own come back first.
      if (r == rows - 1 && state != kColoursReset) {
        std::memcpy(out + n, "\x1b[0m", 4);
        n += 4;
      }
    } else {
      n += flowing_row(m.cells[r], screen::kCols, truecolour, ice, out + n);
    }
    out[n++] = '\r';
    out[n++] = '\n';
  }
  return n;
}

}  // namespace terminal
