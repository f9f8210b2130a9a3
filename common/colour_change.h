// The fewest SGR bytes that make the terminal show a cell's colours: none
// when the parts the cell shows are right already (a blank shows no
// foreground and no blink, a full block no background), else one sequence
// with only the parts that differ from what the terminal has.
#pragma once
#include <cstddef>
#include <cstdint>

#include "screen.h"

namespace terminal {

// What of its attribute a cell shows: a blank its background, a full
// block (unless it blinks) its foreground, anything else all of it.
enum Needs : uint8_t { kNeedForeground = 1, kNeedBackground = 2, kNeedBlink = 4, kNeedAll = 7 };
uint8_t needs_of(screen::Cell cell, bool ice);

// The terminal's colours as the writer knows them, kept in the segment as
// one int: -1 when nothing is known (another writer may have left any
// attribute set, so the next change starts with a reset). Otherwise
// foreground (bits 0-3), background (4-7, 8-15 being iCE's bright ones),
// blink (bit 8), and which of the three is known (bits 9-11).
constexpr int kUnknownColours = -1;

// Whether the terminal must change its colours to show the parts `needs`
// of `attr` right. With `ice` the blink bit is a bright background.
bool must_change(int state, uint8_t attr, uint8_t needs, bool ice);
// `attr` with the parts `parts` taken from `other`.
uint8_t merge_parts(uint8_t attr, uint8_t other, uint8_t parts, bool ice);
// The sequence (at most kColourChangeRoom bytes) that brings the parts
// `parts` of the terminal's colours from `state` to `attr`, sending only
// those that differ; `state` follows. 0 when none differs and nothing
// had to be reset.
constexpr std::size_t kColourChangeRoom = 48;
std::size_t colour_sequence(int& state, uint8_t attr, uint8_t parts, bool truecolour, bool ice, char* out);

}  // namespace terminal
