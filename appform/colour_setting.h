// Colour settings of the form: up to five pairs "foreground/background"
// separated by commas, in the order standard, enhanced, border, background,
// unselected. Colours are letter codes (N B G BG R RB GR W, either case);
// "+" anywhere in a pair makes the foreground bright, "*" makes it blink.
#pragma once
#include <cstdint>
#include <string_view>

#include "common/screen/fixed_text.h"

namespace form {

struct ColourSetting {
  uint8_t standard = 0x07;
  uint8_t enhanced = 0x70;
  uint8_t border = 0x00;
  uint8_t background = 0x00;
  uint8_t unselected = 0x70;
};

// One pair as an attribute byte (bg << 4 | fg, bit 7 blink). An empty
// half keeps the half of `fallback`.
uint8_t parse_colour_pair(std::string_view pair, uint8_t fallback);
// A whole setting. Pairs left empty or missing keep the defaults, except
// that a missing unselected pair takes the enhanced one.
ColourSetting parse_colour_setting(std::string_view text);

// The current setting of the run.
const ColourSetting& colours();
// SETCOLOR: makes `text` the current setting and gives the previous text.
FixedText<64> SETCOLOR(std::string_view text);
// The current setting's text.
std::string_view current_colour_text();

}  // namespace form
