// The console's place on the terminal, and the notice of a terminal that is
// too small for it.
#include "common/terminal/terminal_geometry.h"

#include <sys/ioctl.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "common/screen/screen.h"

namespace terminal {
namespace {

Geometry g_geometry = geometry_for(0, 0, Align::Centre);

}  // namespace

Align align_from_environment() {
  const char* v = std::getenv("PACK_ALIGN");
  if (v && (std::strcmp(v, "topleft") == 0 || std::strcmp(v, "top-left") == 0)) return Align::TopLeft;
  return Align::Centre;
}

Geometry geometry_for(int cols, int rows, Align align) {
  Geometry g;
  if (cols <= 0 || rows <= 0) return g;  // unknown: as if 80x25
  g.cols = cols;
  g.rows = rows;
  if (cols < screen::kCols || rows < screen::kRows) {
    g.too_small = true;
    return g;
  }
  g.margins = cols > screen::kCols || rows > screen::kRows;
  if (align == Align::Centre) {
    g.left = (cols - screen::kCols) / 2;
    g.top = (rows - screen::kRows) / 2;
  }
  return g;
}

const Geometry& geometry() { return g_geometry; }

bool measure_geometry(int out_fd) {
  struct winsize ws {};
  int cols = 0, rows = 0;
  if (ioctl(out_fd, TIOCGWINSZ, &ws) == 0) {
    cols = ws.ws_col;
    rows = ws.ws_row;
  }
  const Geometry now = geometry_for(cols, rows, align_from_environment());
  if (now == g_geometry) return false;
  g_geometry = now;
  return true;
}

std::size_t too_small_notice(int cols, int rows, char* out, std::size_t capacity) {
  char lines[3][48];
  std::snprintf(lines[0], sizeof lines[0], "This terminal is %dx%d.", cols, rows);
  std::snprintf(lines[1], sizeof lines[1], "The pack needs %dx%d:", screen::kCols, screen::kRows);
  std::snprintf(lines[2], sizeof lines[2], "enlarge the window.");
  std::size_t n = 0;
  auto put = [&](const char* s, std::size_t len) {
    len = std::min(len, capacity - n);
    std::memcpy(out + n, s, len);
    n += len;
  };
  const char clear[] = "\x1b[0m\x1b[r\x1b[H\x1b[2J";
  put(clear, sizeof clear - 1);
  const int shown = std::min(rows, 3);
  const int first = (rows - shown) / 2;
  for (int i = 0; i < shown; ++i) {
    // With fewer than three rows, the size and what is needed come first.
    const char* text = lines[i];
    const int len = std::min(static_cast<int>(std::strlen(text)), cols);
    char at[24];
    const int m = std::snprintf(at, sizeof at, "\x1b[%d;%dH", first + i + 1, (cols - len) / 2 + 1);
    put(at, static_cast<std::size_t>(m));
    put(text, static_cast<std::size_t>(len));
  }
  return n;
}

}  // namespace terminal
