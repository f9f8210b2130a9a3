// The last screen: the console's rows written to the terminal's normal
// screen when the pack ends, so the user keeps what it showed last.
#pragma once
#include <cstddef>

#include "common/terminal/colour_change.h"
#include "common/screen/screen.h"

namespace terminal {

// One row of cells as text that flows from wherever the cursor is (the
// last screen, written to the normal screen at the end): the glyphs with
// only the colour changes that a cell shows (a blank shows no foreground,
// a full block no background), from the terminal's own colours at the
// start to "ESC[0m" at the end (when it set any). Blink is not shown; with `ice` the blink
// bit is a bright background. OUT needs kFlowingRowMax bytes.
constexpr std::size_t kFlowingRowMax = screen::kCols * (4 + kColourChangeRoom) + 8;
std::size_t flowing_row(const screen::Cell* cells, int count, bool truecolour, bool ice, char* out);
// How many of the `count` cells the last screen writes: up to the last one
// that shows anything on a black screen. Blanks on black after it are left
// to the terminal's own background; a blank of any other background (a
// coloured bar, with `ice` a bright one) shows, and stays.
int shown_length(const screen::Cell* cells, int count, bool ice);

}  // namespace terminal
