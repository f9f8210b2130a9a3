// The pixel screen's place in the window, and the pixel maps of its scaling.
#include "common/pixels/screen_place.h"

#include <algorithm>

#include "common/screen/screen.h"

namespace pixel {
namespace {

void fill_maps(int to, int from, std::vector<int>& source, std::vector<int>& first) {
  source.assign(static_cast<std::size_t>(std::max(to, 0)), 0);
  for (int x = 0; x < to; ++x)
    source[x] = std::min(static_cast<int>((2LL * x + 1) * from / (2LL * to)), from - 1);
  // first[a]: the first window pixel whose source is a or more.
  first.assign(static_cast<std::size_t>(from + 1), to);
  for (int x = to - 1; x >= 0; --x) first[source[x]] = x;
  for (int a = from - 1; a >= 0; --a) first[a] = std::min(first[a], first[a + 1]);
}

}  // namespace

Place place_in_window(int window_width, int window_height, int screen_width, int screen_height, bool centred) {
  Place p;
  p.screen_width = screen_width;
  p.screen_height = screen_height;
  if (window_width <= 0 || window_height <= 0 || screen_width <= 0 || screen_height <= 0) return p;
  // The largest size that fits, aspect kept.
  if (static_cast<long long>(window_width) * screen_height <= static_cast<long long>(window_height) * screen_width) {
    p.width = window_width;
    p.height = static_cast<int>(static_cast<long long>(window_width) * screen_height / screen_width);
  } else {
    p.height = window_height;
    p.width = static_cast<int>(static_cast<long long>(window_height) * screen_width / screen_height);
  }
  const int whole = std::min(window_width / screen_width, window_height / screen_height);
  if (whole >= 1 && 10LL * whole * screen_width >= 9LL * p.width) {
    p.width = whole * screen_width;
    p.height = whole * screen_height;
  }
  if (centred) {
    p.left = (window_width - p.width) / 2;
    p.top = (window_height - p.height) / 2;
  }
  return p;
}

int sixel_reach(int height, int cell_height) {
  if (height <= cell_height || cell_height <= 0) return height;
  return std::min(height, ((height - cell_height) / 6 + 1) * 6);
}

namespace {

// Of a window `size` long whose images may reach `limit` from its corner:
// how long a centred screen may be, or, where centring would leave less
// than the screen's own pixels, how long one in the corner may be.
int room_for(int size, int limit, int own, bool centred, bool* in_corner) {
  *in_corner = false;
  if (limit <= 0 || limit >= size) return size;
  if (centred && 2 * limit - size >= own) return 2 * limit - size;
  *in_corner = true;
  return limit;
}

}  // namespace

Place place_screen(const terminal::Geometry& g, int cell_width, int font_height, int max_width, int max_height) {
  const int cols = g.cols > 0 ? g.cols : screen::kCols, rows = g.rows > 0 ? g.rows : screen::kRows;
  const int window_width = cols * g.cell_width, window_height = rows * g.cell_height;
  const int screen_width = screen::kCols * cell_width, screen_height = screen::kRows * font_height;
  bool left_edge, top_edge;
  const int room_width = room_for(window_width, max_width, screen_width, g.centred, &left_edge);
  const int room_height = room_for(window_height, max_height, screen_height, g.centred, &top_edge);
  Place p = place_in_window(room_width, room_height, screen_width, screen_height, false);
  if (g.centred) {
    p.left = left_edge ? 0 : (window_width - p.width) / 2;
    p.top = top_edge ? 0 : (window_height - p.height) / 2;
  }
  return p;
}

void Scaling::set(const Place& place) {
  if (place == place_ && !from_x_.empty()) return;
  place_ = place;
  fill_maps(place.width, place.screen_width, from_x_, first_x_);
  fill_maps(place.height, place.screen_height, from_y_, first_y_);
}

}  // namespace pixel
