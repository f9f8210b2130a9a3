// SGR for the 16 PC colours: exact VGA RGB (38;2 and 48;2), or the 16
// ANSI colours (30-37, 90-97 bright; 40-47, 100-107 iCE bright), where the
// terminal's palette may have been set to the VGA values.
#include "colour_change.h"

#include "vga_palette.h"

namespace terminal {
namespace {

constexpr int kPcToAnsi[8] = {0, 4, 2, 6, 1, 5, 3, 7};
constexpr int kForegroundKnown = 1 << 9, kBackgroundKnown = 1 << 10, kBlinkKnown = 1 << 11;

char* put_number(char* out, int n) {
  if (n >= 100) *out++ = static_cast<char>('0' + n / 100);
  if (n >= 10) *out++ = static_cast<char>('0' + n / 10 % 10);
  *out++ = static_cast<char>('0' + n % 10);
  return out;
}

char* put_colour(char* out, bool background, int colour, bool truecolour) {
  if (truecolour) {
    *out++ = background ? '4' : '3';
    *out++ = '8';
    *out++ = ';';
    *out++ = '2';
    for (int i = 0; i < 3; ++i) {
      *out++ = ';';
      out = put_number(out, vga::kPalette[colour][i]);
    }
    return out;
  }
  int base = background ? (colour & 8 ? 100 : 40) : (colour & 8 ? 90 : 30);
  return put_number(out, base + kPcToAnsi[colour & 7]);
}

}  // namespace

uint8_t needs_of(screen::Cell cell, bool ice) {
  if (cell.ch == ' ' || cell.ch == 0 || cell.ch == 0xFF) return kNeedBackground;
  // A blinking full block shows the background in its off phase.
  if (cell.ch == 0xDB && (ice || !(cell.attr & 0x80))) return kNeedForeground | kNeedBlink;
  return kNeedAll;
}

bool must_change(int state, uint8_t attr, uint8_t needs, bool ice) {
  if (state < 0) return true;
  int fg = attr & 0x0F, bg = (attr >> 4) & 0x07, blink = (attr & 0x80) ? 1 : 0;
  if (ice) {
    bg |= blink << 3;
    blink = 0;
  }
  return ((needs & kNeedForeground) && (!(state & kForegroundKnown) || (state & 0x0F) != fg)) ||
         ((needs & kNeedBackground) && (!(state & kBackgroundKnown) || ((state >> 4) & 0x0F) != bg)) ||
         ((needs & kNeedBlink) && (!(state & kBlinkKnown) || ((state >> 8) & 1) != blink));
}

uint8_t merge_parts(uint8_t attr, uint8_t other, uint8_t parts, bool ice) {
  uint8_t mask = 0;
  if (parts & kNeedForeground) mask |= 0x0F;
  if (parts & kNeedBackground) mask |= ice ? 0xF0 : 0x70;
  if ((parts & kNeedBlink) && !ice) mask |= 0x80;
  return static_cast<uint8_t>((attr & ~mask) | (other & mask));
}

std::size_t colour_sequence(int& state, uint8_t attr, uint8_t parts, bool truecolour, bool ice, char* out) {
  int fg = attr & 0x0F, bg = (attr >> 4) & 0x07;
  int blink = (attr & 0x80) ? 1 : 0;
  if (ice) {
    bg |= blink << 3;
    blink = 0;
  }
  const bool reset = state < 0;
  int s = reset ? kBlinkKnown : state;  // after ESC[0m: no blink, default colours
  const bool set_fg = (parts & kNeedForeground) && (!(s & kForegroundKnown) || (s & 0x0F) != fg);
  const bool set_bg = (parts & kNeedBackground) && (!(s & kBackgroundKnown) || ((s >> 4) & 0x0F) != bg);
  const bool set_blink = (parts & kNeedBlink) && (!(s & kBlinkKnown) || ((s >> 8) & 1) != blink);
  if (!reset && !set_fg && !set_bg && !set_blink) return 0;
  char* p = out;
  *p++ = '\x1b';
  *p++ = '[';
  bool first = true;
  auto separate = [&] {
    if (!first) *p++ = ';';
    first = false;
  };
  if (reset) { separate(); *p++ = '0'; }
  if (set_blink) {
    separate();
    if (!blink) *p++ = '2';
    *p++ = '5';
    s = (s & ~0x100) | (blink << 8) | kBlinkKnown;
  }
  if (set_fg) {
    separate();
    p = put_colour(p, false, fg, truecolour);
    s = (s & ~0x0F) | fg | kForegroundKnown;
  }
  if (set_bg) {
    separate();
    p = put_colour(p, true, bg, truecolour);
    s = (s & ~0xF0) | (bg << 4) | kBackgroundKnown;
  }
  *p++ = 'm';
  state = s;
  return static_cast<std::size_t>(p - out);
}

}  // namespace terminal
