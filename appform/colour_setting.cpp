// Letter codes to PC text colours: B adds blue (1), G green (2), R red (4),
// W is all three (7), N is none (0), so BG, GR and RB name the mixed colours
// in any order.
#include "colour_setting.h"

namespace form {
namespace {

ColourSetting g_setting;
FixedText<64> g_text;

// Colour number of a half pair, or -1 when it names no colour.
int colour_of(std::string_view half) {
  int value = -1;
  for (char c : half) {
    int bits;
    switch (c) {
      case 'N': case 'n': bits = 0; break;
      case 'B': case 'b': bits = 1; break;
      case 'G': case 'g': bits = 2; break;
      case 'R': case 'r': bits = 4; break;
      case 'W': case 'w': bits = 7; break;
      default: continue;  // "+", "*" and blanks
    }
    value = (value < 0 ? 0 : value) | bits;
  }
  return value;
}

}  // namespace

uint8_t parse_colour_pair(std::string_view pair, uint8_t fallback) {
  std::string_view fg = pair, bg;
  if (size_t slash = pair.find('/'); slash != std::string_view::npos) {
    fg = pair.substr(0, slash);
    bg = pair.substr(slash + 1);
  }
  int f = colour_of(fg);
  int b = colour_of(bg);
  uint8_t attr = fallback;
  if (f >= 0) attr = static_cast<uint8_t>((attr & 0xF0) | f);
  if (b >= 0) attr = static_cast<uint8_t>((attr & 0x8F) | (b << 4));
  if (pair.find('+') != std::string_view::npos) attr |= 0x08;
  if (pair.find('*') != std::string_view::npos) attr |= 0x80;
  return attr;
}

ColourSetting parse_colour_setting(std::string_view text) {
  ColourSetting s;
  uint8_t* slots[5] = {&s.standard, &s.enhanced, &s.border, &s.background, &s.unselected};
  bool unselected_given = false;
  for (int i = 0; i < 5; ++i) {
    size_t comma = text.find(',');
    std::string_view pair = text.substr(0, comma);
    bool blank = pair.find_first_not_of(' ') == std::string_view::npos;
    if (!blank) {
      *slots[i] = parse_colour_pair(pair, *slots[i]);
      if (i == 4) unselected_given = true;
    }
    if (comma == std::string_view::npos) break;
    text.remove_prefix(comma + 1);
  }
  if (!unselected_given) s.unselected = s.enhanced;
  return s;
}

const ColourSetting& colours() { return g_setting; }

std::string_view current_colour_text() { return g_text.view(); }

FixedText<64> SETCOLOR(std::string_view text) {
  FixedText<64> previous = g_text;
  g_text = text;
  g_setting = parse_colour_setting(g_text.view());
  return previous;
}

}  // namespace form
