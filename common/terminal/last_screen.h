// The last screen: the console's rows written to the terminal's normal
// screen when the pack ends, so the user keeps what it showed last.
#pragma once
#include <cstddef>

#include "common/terminal/colour_change.h"
#include "common/screen/screen.h"

namespace terminal {

// The last screen as drawn: its rows up to the last that shows anything
// on a black screen or holds the cursor after text, every row all 80
// columns with colours of its own (black is a colour: the terminal's
// background shows nowhere in it), each followed by CR LF. OUT needs
// kLastScreenMax bytes. With `keep_colours` (a terminal exactly 80
// columns wide, where a row scrolled in by the line feed is all written
// after) the colours go on from row to row, else each row starts from the
// terminal's own.
std::size_t last_screen(const screen::Model& m, bool truecolour, bool ice, bool keep_colours, char* out);
int last_screen_rows(const screen::Model& m, bool ice);

// One row of cells as text that flows from wherever the cursor is: the
// glyphs with only the colour changes that a cell shows (a blank shows no
// foreground, a full block no background), runs of blanks erased in their
// background and stepped over where that is shorter, the last cell
// written; from the terminal's own colours at the start to "ESC[0m" at
// the end (so that a line feed after it scrolls in the terminal's own).
// Blink is not shown; with `ice` the blink bit is a bright background.
// OUT needs kFlowingRowMax bytes.
constexpr std::size_t kFlowingRowMax = screen::kCols * (4 + kColourChangeRoom) + 8;
constexpr std::size_t kLastScreenMax = screen::kRows * (kFlowingRowMax + 2);
std::size_t flowing_row(const screen::Cell* cells, int count, bool truecolour, bool ice, char* out);
// The same cells from the colours `state` on, without the reset at the end.
std::size_t row_cells(const screen::Cell* cells, int count, bool truecolour, bool ice, int& state, char* out);
// How many of the `count` cells show anything on a black screen: up to
// the last that is no blank on black (a blank of any other background, a
// coloured bar or with `ice` a bright one, shows).
int shown_length(const screen::Cell* cells, int count, bool ice);

}  // namespace terminal
