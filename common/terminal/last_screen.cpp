// The last screen: the console's rows as text that flows on the terminal's
// normal screen, written when the pack ends.
#include "common/terminal/last_screen.h"

#include <cstring>

#include "common/screen/cp437.h"

namespace terminal {

int shown_length(const screen::Cell* cells, int count, bool ice) {
  while (count > 0) {
    const screen::Cell c = cells[count - 1];
    const bool blank = c.ch == ' ' || c.ch == 0 || c.ch == 0xFF;
    const bool on_black = (c.attr & 0x70) == 0 && !(ice && (c.attr & 0x80));
    if (!blank || !on_black) break;
    --count;
  }
  return count;
}

std::size_t flowing_row(const screen::Cell* cells, int count, bool truecolour, bool ice, char* out) {
  char* p = out;
  int state = kColoursReset;
  for (int i = 0; i < count; ++i) {
    p += run_sequence(state, cells, i, count, truecolour, ice, true, p);
    std::string_view g = cp437::glyph(cells[i].ch);
    std::memcpy(p, g.data(), g.size());
    p += g.size();
  }
  if (state != kColoursReset) {
    std::memcpy(p, "\x1b[0m", 4);
    p += 4;
  }
  return static_cast<std::size_t>(p - out);
}

}  // namespace terminal
