// The test card: the 256 code page 437 glyphs, the 16 colours with their
// names, box joins and shades, an 80-column ruler, and what the terminal
// said it can do, which screen mode the pack will use and why, and advice
// where the look will suffer.
#pragma once
#include <string>
#include <vector>

#include "common/screen/screen.h"
#include "common/segment/terminal_caps.h"

namespace termcheck {

struct Facts {
  terminal::Caps caps{};
  int cols = 0, rows = 0;            // the terminal's size now, 0 unknown
  std::string screen_mode;           // "text", "sixel", "kitty"
  std::string screen_reason;
  std::string pictures;              // PACK_GRAPHICS mode: "symbols", "sixel", "kitty"
  std::string speed;                 // PACK_BAUD as it will be used
};

// What was found, one finding each, in lines of at most 80 columns (a
// longer one goes on below its label, never cut).
std::vector<std::string> findings(const Facts& facts);
// Whether the terminal said its own background is not black.
bool background_not_black(const terminal::Caps& caps);
// Advice where the look will suffer; empty when there is none.
std::vector<std::string> advice(const Facts& facts);
// What was found and the advice, each advice labelled, in lines of at
// most 80 columns (termcheck --findings).
std::vector<std::string> report(const Facts& facts);
// PACK_BAUD (null when unset) in words.
std::string speed_words(const char* setting);

// The whole card as 80x25 cells; false when what was found or the advice
// did not fit, and draw_rest() has it all, on a second page.
bool draw(const Facts& facts, screen::Model& model);
void draw_rest(const Facts& facts, screen::Model& model);

}  // namespace termcheck
