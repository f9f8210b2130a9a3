// Where the pixel screen goes in the terminal's window, and which of its
// pixels each pixel there shows: the 80x25 screen (640x400, or 720x400 with
// 9-pixel cells) scaled to fit the window, aspect kept, centred (or in the
// corner, PACK_ALIGN=topleft); scaled by a whole number where that fills
// nearly as much (at least nine tenths), so the glyphs stay crisp.
#pragma once
#include <vector>

#include "common/terminal/terminal_geometry.h"

namespace pixel {

struct Place {
  int left = 0, top = 0;        // window pixels from its top-left corner
  int width = 0, height = 0;    // the screen's size there
  int screen_width = 0, screen_height = 0;  // the screen's own pixels (640 or 720 by 400)
  bool operator==(const Place&) const = default;
};

// The place in a window of window_width x window_height pixels.
Place place_in_window(int window_width, int window_height, int screen_width, int screen_height, bool centred);
// The place in the terminal `g` describes (its cells in pixels known); a
// terminal that gives no size counts as 80x25 cells. Where the images that
// draw it, each from the window's corner, may not reach further than
// max_width x max_height (0: no limit), the screen stays within that:
// centred and smaller, or where that would make it smaller than its own
// pixels, at the limit in the corner.
Place place_screen(const terminal::Geometry& g, int cell_width, int font_height, int max_width = 0,
                   int max_height = 0);

// How much of a window of `height` pixels with cells `cell_height` high an
// image drawn from its corner in sixel display mode reaches: xterm draws
// the bands of six pixel rows that begin above its last row or at its top,
// and no more.
int sixel_reach(int height, int cell_height);

// Window pixel to screen pixel, nearest (by the pixel's centre), and back:
// the window pixels that show the screen's pixels from `a` on begin at
// first_x(a). Every part of the screen scales to exactly the window pixels
// the same part of the whole screen scales to.
class Scaling {
 public:
  void set(const Place& place);
  const Place& place() const { return place_; }
  int source_x(int x) const { return from_x_[x]; }  // x from 0 to width-1, screen pixels
  int source_y(int y) const { return from_y_[y]; }
  int first_x(int a) const { return first_x_[a]; }  // a from 0 to screen_width
  int first_y(int a) const { return first_y_[a]; }

 private:
  Place place_;
  std::vector<int> from_x_, from_y_, first_x_, first_y_;
};

}  // namespace pixel
