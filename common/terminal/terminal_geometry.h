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
  bool too_small = false;  // a known size below 80x25 (pixels: 640x400): nothing of the pack is drawn
  bool margins = false;    // the terminal has cells outside the console
  // The pixel screen, which is drawn to fit the window: the terminal's cell
  // in pixels (0 while the screen goes as text), and whether it is centred.
  int cell_width = 0, cell_height = 0;
  bool centred = true;
  // The terminal cells pictures are placed in, from (top, left): the
  // console's 80x25, or on the pixel screen those within the drawn screen.
  int console_rows = 25, console_cols = 80;
  bool operator==(const Geometry&) const = default;
};

// The pixel screen at its smallest: the 80x25 cells of 8x16 pixels.
constexpr int kPixelScreenWidth = 640, kPixelScreenHeight = 400;

// PACK_ALIGN: "centre" (or "center", the default) or "topleft".
Align align_from_environment();

// The geometry of a terminal of cols x rows. An unknown size (0x0, as a
// pseudo-terminal without a window reports) counts as 80x25. With the
// terminal's cell size in pixels (the pixel screen), a terminal is large
// enough when it has 640x400 pixels, whatever its rows and columns; the
// console's cells (where pictures go) are centred where there is room.
Geometry geometry_for(int cols, int rows, Align align, int cell_width = 0, int cell_height = 0);

// From now on this process draws the screen as pixels on cells of this size
// (0x0: as text again); the next measure_geometry applies it.
void set_pixel_cells(int cell_width, int cell_height);
// The pixel screen says which terminal cells lie within it, for pictures;
// kept until it says otherwise or draws as text again.
void set_console_cells(int top, int left, int rows, int cols);

// This process's geometry as last measured; 80x25 at the origin until then
// and whenever the output is not a terminal.
const Geometry& geometry();
// Measures the terminal on `out_fd` again; true when the geometry changed.
bool measure_geometry(int out_fd);

// The notice shown while the terminal is too small: the screen cleared and
// a few lines in the middle of what there is (in pixels for the pixel
// screen). Written into `out` (at most `capacity` bytes); gives the length.
std::size_t too_small_notice(const Geometry& g, char* out, std::size_t capacity);

}  // namespace terminal
