// The fewest SGR bytes that make the terminal show a cell's colours: none
// when the parts the cell shows are right already (a blank shows no
// foreground and no blink, a full block no background), else one sequence
// with only the parts that differ from what the terminal has. Colours that
// swap places (a pattern of two colours, either way round) are reverse
// video on and off: a few bytes where 24-bit colour takes thirty.
#pragma once
#include <cstddef>
#include <cstdint>

#include "common/screen/screen.h"
#include "common/segment/colour_state.h"

namespace terminal {

// What of its attribute a cell shows: a blank its background, a full
// block (unless it blinks) its foreground, anything else all of it.
enum Needs : uint8_t { kNeedForeground = 1, kNeedBackground = 2, kNeedBlink = 4, kNeedAll = 7 };
// With the parts: the background is for an erase or a scroll, which fill
// with the background as set, never the one reverse video shows.
constexpr uint8_t kForErase = 8;
inline uint8_t needs_of(screen::Cell cell, bool ice) {
  if (cell.ch == ' ' || cell.ch == 0 || cell.ch == 0xFF) return kNeedBackground;
  // A blinking full block shows the background in its off phase.
  if (cell.ch == 0xDB && (ice || !(cell.attr & 0x80))) return kNeedForeground | kNeedBlink;
  return kNeedAll;
}

// Whether the terminal must change its colours to show the parts `needs`
// of `attr` right. With `ice` the blink bit is a bright background.
bool must_change(int state, uint8_t attr, uint8_t needs, bool ice);
// The parts of `attr` (foreground, background, blink) that the terminal
// shows right already in `state`.
uint8_t parts_right(int state, uint8_t attr, bool ice);
// `attr` with the parts `parts` taken from `other`.
uint8_t merge_parts(uint8_t attr, uint8_t other, uint8_t parts, bool ice);
// The sequence (at most kColourChangeRoom bytes) that brings the parts
// `parts` of the terminal's colours from `state` to `attr`, sending only
// those that differ; `state` follows. 0 when none differs and nothing
// had to be reset.
constexpr std::size_t kColourChangeRoom = 48;
std::size_t colour_sequence(int& state, uint8_t attr, uint8_t parts, bool truecolour, bool ice, char* out);

// For cell `i` of a run of `count` cells: the change (if one is due) to
// the parts it shows, with the parts it does not show taken from the next
// cells that want them, so that they need no sequence of their own (a
// blank's sequence carries the foreground of the text after it). `still`:
// the cells as a still picture, without blink (a blinking full block shows
// just its foreground). 0 when no change is due.
std::size_t run_sequence(int& state, const screen::Cell* cells, int i, int count, bool truecolour, bool ice,
                         bool still, char* out);

// The state after ESC[0m: no blink, no reverse video, the terminal's own colours.
constexpr int kColoursReset = 1 << 11;

}  // namespace terminal
