// SGR for the 16 PC colours: exact VGA RGB (38;2 and 48;2), or the 16
// ANSI colours (30-37, 90-97 bright; 40-47, 100-107 iCE bright), where the
// terminal's palette may have been set to the VGA values.
#include "common/terminal/colour_change.h"

#include <cstring>
#include <initializer_list>

#include "common/screen/vga_palette.h"

namespace terminal {
namespace {

constexpr int kPcToAnsi[8] = {0, 4, 2, 6, 1, 5, 3, 7};
constexpr int kForegroundKnown = 1 << 9, kBackgroundKnown = 1 << 10, kBlinkKnown = kColoursReset, kReverse = 1 << 12;

// Each colour's SGR parameter, made once: "38;2;r;g;b" or "48;2;r;g;b"
// (24-bit), or the 16-colour number; the writer sends one for nearly
// every colour change of a picture.
struct ColourText {
  uint8_t length;
  char text[19];
};

constexpr ColourText make_colour_text(bool truecolour, bool background, int colour) {
  ColourText t{};
  auto put = [&t](int n) {
    if (n >= 100) t.text[t.length++] = static_cast<char>('0' + n / 100);
    if (n >= 10) t.text[t.length++] = static_cast<char>('0' + n / 10 % 10);
    t.text[t.length++] = static_cast<char>('0' + n % 10);
  };
  if (truecolour) {
    put(background ? 48 : 38);
    t.text[t.length++] = ';';
    put(2);
    for (int i = 0; i < 3; ++i) {
      t.text[t.length++] = ';';
      put(vga::kPalette[colour][i]);
    }
  } else {
    put((background ? (colour & 8 ? 100 : 40) : (colour & 8 ? 90 : 30)) + kPcToAnsi[colour & 7]);
  }
  return t;
}

struct ColourTexts {
  ColourText of[2][2][16];  // [truecolour][background][colour]
};

constexpr ColourTexts make_colour_texts() {
  ColourTexts all{};
  for (int t = 0; t < 2; ++t)
    for (int b = 0; b < 2; ++b)
      for (int c = 0; c < 16; ++c) all.of[t][b][c] = make_colour_text(t, b, c);
  return all;
}

constexpr ColourTexts kColourTexts = make_colour_texts();

const ColourText& colour_text(bool background, int colour, bool truecolour) {
  return kColourTexts.of[truecolour][background][colour];
}

char* put_colour(char* out, bool background, int colour, bool truecolour) {
  const ColourText& t = colour_text(background, colour, truecolour);
  std::memcpy(out, t.text, sizeof t.text);  // the room is there: kColourChangeRoom
  return out + t.length;
}

int colour_length(bool background, int colour, bool truecolour) {
  return colour_text(background, colour, truecolour).length;
}

// The wanted colours and blink of `attr` (with iCE the blink bit is a
// bright background).
struct Wanted {
  int fg, bg, blink;
};

Wanted wanted(uint8_t attr, bool ice) {
  Wanted w{attr & 0x0F, (attr >> 4) & 0x07, (attr & 0x80) ? 1 : 0};
  if (ice) {
    w.bg |= w.blink << 3;
    w.blink = 0;
  }
  return w;
}

// Whether the colour set as foreground (or background) in `s` is known and is `colour`.
bool set_fg_is(int s, int colour) { return (s & kForegroundKnown) && (s & 0x0F) == colour; }
bool set_bg_is(int s, int colour) { return (s & kBackgroundKnown) && ((s >> 4) & 0x0F) == colour; }

}  // namespace

uint8_t parts_right(int state, uint8_t attr, bool ice) {
  if (state < 0) return 0;
  const Wanted w = wanted(attr, ice);
  const bool reverse = state & kReverse;
  // What shows: with reverse video the background set shows in front.
  uint8_t right = 0;
  if (reverse ? set_bg_is(state, w.fg) : set_fg_is(state, w.fg)) right |= kNeedForeground;
  if (reverse ? set_fg_is(state, w.bg) : set_bg_is(state, w.bg)) right |= kNeedBackground;
  if ((state & kBlinkKnown) && ((state >> 8) & 1) == w.blink) right |= kNeedBlink;
  return right;
}

bool must_change(int state, uint8_t attr, uint8_t needs, bool ice) {
  if (state < 0) return true;
  if ((state & kReverse) && (needs & kForErase)) return true;
  return (needs & kNeedAll & ~parts_right(state, attr, ice)) != 0;
}

uint8_t merge_parts(uint8_t attr, uint8_t other, uint8_t parts, bool ice) {
  uint8_t mask = 0;
  if (parts & kNeedForeground) mask |= 0x0F;
  if (parts & kNeedBackground) mask |= ice ? 0xF0 : 0x70;
  if ((parts & kNeedBlink) && !ice) mask |= 0x80;
  return static_cast<uint8_t>((attr & ~mask) | (other & mask));
}

namespace {

// One way of bringing the terminal to the wanted colours: with the colours
// set as they show, or swapped under reverse video.
struct Plan {
  bool reset, set_blink, toggle, reverse, set_fg, set_bg;
  int cost;   // bytes of the sequence, 0 when none is needed
  int after;  // the state it leaves
};

Plan plan(int state, const Wanted& w, uint8_t parts, bool truecolour, bool reverse) {
  Plan p{};
  p.reset = state < 0;
  int s = p.reset ? kBlinkKnown : state;  // after ESC[0m: no blink, no reverse, default colours
  const bool need_fg = parts & kNeedForeground, need_bg = parts & kNeedBackground;
  p.set_blink = (parts & kNeedBlink) && (!(s & kBlinkKnown) || ((s >> 8) & 1) != w.blink);
  p.reverse = reverse;
  p.toggle = reverse != ((s & kReverse) != 0);
  const int front = reverse ? w.bg : w.fg, back = reverse ? w.fg : w.bg;  // the colours to set
  p.set_fg = (reverse ? need_bg : need_fg) && !set_fg_is(s, front);
  p.set_bg = (reverse ? need_fg : need_bg) && !set_bg_is(s, back);
  int params = 0, length = 0;
  auto add = [&](bool on, int n) {
    if (!on) return;
    ++params;
    length += n;
  };
  add(p.reset, 1);
  add(p.set_blink, w.blink ? 1 : 2);
  add(p.toggle, reverse ? 1 : 2);
  add(p.set_fg, colour_length(false, front, truecolour));
  add(p.set_bg, colour_length(true, back, truecolour));
  p.cost = params ? 3 + length + params - 1 : 0;  // ESC [ ... m, and the separators
  if (p.set_blink) s = (s & ~0x100) | (w.blink << 8) | kBlinkKnown;
  if (p.toggle) s ^= kReverse;
  if (p.set_fg) s = (s & ~0x0F) | front | kForegroundKnown;
  if (p.set_bg) s = (s & ~0xF0) | (back << 4) | kBackgroundKnown;
  p.after = s;
  return p;
}

// The cheaper way round (a toggle is "7" or "27"); only the colours as
// they show for an erase.
Plan best_plan(int state, const Wanted& w, uint8_t parts, bool truecolour) {
  Plan plain = plan(state, w, parts, truecolour, false);
  if (parts & kForErase) return plain;
  Plan swapped = plan(state, w, parts, truecolour, true);
  const int later = (state & kReverse) ? 0 : 3;  // reverse video goes off again some time
  return swapped.cost + later < plain.cost ? swapped : plain;
}

std::size_t put_plan(const Plan& plan, const Wanted& w, bool truecolour, char* out) {
  if (!plan.cost) return 0;
  char* p = out;
  *p++ = '\x1b';
  *p++ = '[';
  bool first = true;
  auto separate = [&] {
    if (!first) *p++ = ';';
    first = false;
  };
  if (plan.reset) { separate(); *p++ = '0'; }
  if (plan.set_blink) {
    separate();
    if (!w.blink) *p++ = '2';
    *p++ = '5';
  }
  if (plan.toggle) {
    separate();
    if (!plan.reverse) *p++ = '2';
    *p++ = '7';
  }
  if (plan.set_fg) {
    separate();
    p = put_colour(p, false, plan.reverse ? w.bg : w.fg, truecolour);
  }
  if (plan.set_bg) {
    separate();
    p = put_colour(p, true, plan.reverse ? w.fg : w.bg, truecolour);
  }
  *p++ = 'm';
  return static_cast<std::size_t>(p - out);
}

uint8_t shown_parts(screen::Cell cell, bool ice, bool still) {
  if (!still) return needs_of(cell, ice);
  return cell.ch == 0xDB ? kNeedForeground : needs_of(cell, ice) & ~kNeedBlink;
}

// What the next change of the run costs after `state`: where two colours
// take turns, keeping both (one shown by reverse video) is cheaper than
// setting each again.
int next_cost(int state, const screen::Cell* cells, int from, int count, bool truecolour, bool ice) {
  for (int k = from; k < count; ++k) {
    uint8_t parts = shown_parts(cells[k], ice, true);
    if (!must_change(state, cells[k].attr, parts, ice)) continue;
    return best_plan(state, wanted(cells[k].attr, ice), parts, truecolour).cost;
  }
  return 0;
}

// The sequences worked out already, by what they were worked out from: a
// picture uses a few of the possible changes again and again (the change
// is a function of these alone). The writer's thread only. Zero is no key
// (bit 28 is set in every key): the table starts as zero bytes, which the
// program does not touch until it is used.
struct Remembered {
  int key;
  int16_t after;
  uint8_t length;
  char bytes[kColourChangeRoom];
};
Remembered g_remembered[512];

}  // namespace

std::size_t colour_sequence(int& state, uint8_t attr, uint8_t parts, bool truecolour, bool ice, char* out) {
  const int key = (state + 1) | attr << 14 | (parts & (kNeedAll | kForErase)) << 22 | ice << 26 | truecolour << 27 |
                  1 << 28;
  Remembered& r = g_remembered[(static_cast<uint32_t>(key) * 2654435761u) >> 23];
  if (r.key != key) {
    const Wanted w = wanted(attr, ice);
    const Plan p = best_plan(state, w, parts, truecolour);
    r.length = static_cast<uint8_t>(put_plan(p, w, truecolour, r.bytes));
    r.after = static_cast<int16_t>(p.after);
    r.key = key;
  }
  std::memcpy(out, r.bytes, kColourChangeRoom);
  state = r.after;
  return r.length;
}

std::size_t run_sequence(int& state, const screen::Cell* cells, int i, int count, bool truecolour, bool ice,
                         bool still, char* out) {
  uint8_t attr = cells[i].attr, parts = shown_parts(cells[i], ice, still);
  const uint8_t all = still ? kNeedForeground | kNeedBackground : kNeedAll;
  if (!must_change(state, attr, parts, ice)) return 0;
  for (int j = i + 1; j < count && parts != all; ++j) {
    uint8_t more = shown_parts(cells[j], ice, still) & ~parts;
    if (!more) continue;
    attr = merge_parts(attr, cells[j].attr, more, ice);
    parts |= more;
  }
  if (!still) return colour_sequence(state, attr, parts, truecolour, ice, out);
  // A still picture's row is known whole: look one change ahead, with the
  // parts of the cells after it and with the cell's own alone (two
  // colours taking turns keep to reverse video only while nothing else
  // is set with them).
  const uint8_t own_parts = shown_parts(cells[i], ice, still);
  const Wanted choices[2] = {wanted(attr, ice), wanted(cells[i].attr, ice)};
  const uint8_t choice_parts[2] = {parts, own_parts};
  Plan best{};
  int best_total = 0, best_choice = -1;
  for (int c = 0; c < 2; ++c) {
    for (bool reverse : {false, true}) {
      Plan p = plan(state, choices[c], choice_parts[c], truecolour, reverse);
      int total = p.cost + next_cost(p.after, cells, i + 1, count, truecolour, ice);
      if (best_choice < 0 || total < best_total) { best = p; best_total = total; best_choice = c; }
    }
  }
  state = best.after;
  return put_plan(best, choices[best_choice], truecolour, out);
}

}  // namespace terminal
