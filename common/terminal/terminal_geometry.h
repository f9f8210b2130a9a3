// Where the 80x25 console sits on the terminal. Programs keep 80x25
// coordinates; only what writes to the terminal (the screen writer, the
// picture output) adds the origin. A terminal larger than 80x25 shows the
// console centred (or in its top-left corner, PACK_ALIGN=topleft); one
// smaller shows a notice instead, and the pack waits until it is enlarged.
// Every program of a run measures the same terminal, so each keeps its own
// copy here rather than in the console segment.
#pragma once
#include <cstddef>

namespace terminal {

enum class Align { Centre, TopLeft };

struct Geometry {
  int cols = 0, rows = 0;  // the terminal's size; 0 when it does not say
  int top = 0, left = 0;   // 0-based terminal row and column of console cell (0,0)
  bool too_small = false;  // a known size below 80x25: nothing of the pack is drawn
  bool margins = false;    // the terminal has cells outside the console
  bool operator==(const Geometry&) const = default;
};

// PACK_ALIGN: "centre" (or "center", the default) or "topleft".
Align align_from_environment();

// The geometry of a terminal of cols x rows. An unknown size (0x0, as a
// pseudo-terminal without a window reports) counts as 80x25.
Geometry geometry_for(int cols, int rows, Align align);

// This process's geometry as last measured; 80x25 at the origin until then
// and whenever the output is not a terminal.
const Geometry& geometry();
// Measures the terminal on `out_fd` again; true when the geometry changed.
bool measure_geometry(int out_fd);

// The notice shown while the terminal is too small: the screen cleared and
// a few lines in the middle of what there is. Written into `out` (at most
// `capacity` bytes); gives the length.
std::size_t too_small_notice(int cols, int rows, char* out, std::size_t capacity);

}  // namespace terminal
