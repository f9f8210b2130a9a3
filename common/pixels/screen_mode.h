// Which way the console's screen goes to the terminal: as text (the glyphs
// in the terminal's own font), or as pixels drawn with the VGA font, sent
// as kitty graphics or as sixel. PACK_SCREEN=text|pixels|sixel|kitty; by
// default pixels where the terminal said it has kitty graphics, or sixel
// and its cell size is known, and text elsewhere and under tmux.
#pragma once
#include <string>

#include "common/segment/pixel_state.h"
#include "common/segment/terminal_caps.h"

namespace pixel {

struct ScreenChoice {
  Mode mode = kText;
  int cell_width = 0, cell_height = 0;  // for sixel
  const char* reason = "";
};

// `setting` is PACK_SCREEN (null when unset); `window_cell_*` the cell
// size from TIOCGWINSZ's pixel fields (0 unknown); `tmux` whether TMUX is
// set (for a terminal that was not asked). Pure: the table of cases is tested.
ScreenChoice choose_screen(const terminal::Caps& caps, const char* setting, int window_cell_width,
                           int window_cell_height, bool tmux);

// What to tell a user who asked for pixels (`setting` is PACK_SCREEN) and
// got text, with the reason the choice gave; empty when nothing was asked
// for or pixels came.
std::string fallback_note(const char* setting, Mode mode, const char* reason);

// The cell size from TIOCGWINSZ of `fd`, 0 when the terminal leaves the
// pixel fields empty.
void window_cell_size(int fd, int* width, int* height);

}  // namespace pixel
