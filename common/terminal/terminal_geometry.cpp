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
int g_cell_width = 0, g_cell_height = 0;
// The pixel screen's cells for pictures (rows 0: none said).
int g_console_top = 0, g_console_left = 0, g_console_rows = 0, g_console_cols = 0;

void apply_console_cells(Geometry& g) {
  if (g_console_rows <= 0 || g.cell_width == 0 || g.too_small) return;
  g.top = g_console_top;
  g.left = g_console_left;
  g.console_rows = g_console_rows;
  g.console_cols = g_console_cols;
}

}  // namespace

void set_pixel_cells(int cell_width, int cell_height) {
  const bool usable = cell_width > 0 && cell_height > 0;
  g_cell_width = usable ? cell_width : 0;
  g_cell_height = usable ? cell_height : 0;
  if (!usable) g_console_rows = 0;
}

void set_console_cells(int top, int left, int rows, int cols) {
  g_console_top = top;
  g_console_left = left;
  g_console_rows = rows;
  g_console_cols = cols;
  apply_console_cells(g_geometry);
}

Align align_from_environment() {
  const char* v = std::getenv("PACK_ALIGN");
  if (v && (std::strcmp(v, "topleft") == 0 || std::strcmp(v, "top-left") == 0)) return Align::TopLeft;
  return Align::Centre;
}

Geometry geometry_for(int cols, int rows, Align align, int cell_width, int cell_height) {
  Geometry g;
  g.centred = align == Align::Centre;
  if (cell_width > 0 && cell_height > 0) {
    g.cell_width = cell_width;
    g.cell_height = cell_height;
  }
  if (cols <= 0 || rows <= 0) return g;  // unknown: as if 80x25
  g.cols = cols;
  g.rows = rows;
  const bool pixels = g.cell_width > 0;
  if (pixels ? cols * g.cell_width < kPixelScreenWidth || rows * g.cell_height < kPixelScreenHeight
             : cols < screen::kCols || rows < screen::kRows) {
    g.too_small = true;
    return g;
  }
  g.margins = cols > screen::kCols || rows > screen::kRows;
  g.console_rows = rows < screen::kRows ? rows : screen::kRows;
  g.console_cols = cols < screen::kCols ? cols : screen::kCols;
  if (g.centred) {
    g.left = cols > screen::kCols ? (cols - screen::kCols) / 2 : 0;
    g.top = rows > screen::kRows ? (rows - screen::kRows) / 2 : 0;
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
  Geometry now = geometry_for(cols, rows, align_from_environment(), g_cell_width, g_cell_height);
  apply_console_cells(now);
  if (now == g_geometry) return false;
  g_geometry = now;
  return true;
}

std::size_t too_small_notice(const Geometry& g, char* out, std::size_t capacity) {
  const int cols = g.cols, rows = g.rows;
  char lines[3][48];
  if (g.cell_width > 0) {
    std::snprintf(lines[0], sizeof lines[0], "This terminal is %dx%d pixels.", cols * g.cell_width,
                  rows * g.cell_height);
    std::snprintf(lines[1], sizeof lines[1], "The pack needs %dx%d:", kPixelScreenWidth, kPixelScreenHeight);
  } else {
    std::snprintf(lines[0], sizeof lines[0], "This terminal is %dx%d.", cols, rows);
    std::snprintf(lines[1], sizeof lines[1], "The pack needs %dx%d:", screen::kCols, screen::kRows);
  }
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
