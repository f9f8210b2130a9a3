// Drawing on the text canvas: characters, texts, areas and line frames.
#include "canvas.h"

namespace art {

void Canvas::put(int x, int y, uint8_t ch, int fg, int bg) {
  if (!inside(x, y)) return;
  Cell& c = at(x, y);
  c.ch = ch;
  if (fg >= 0) c.fg = static_cast<uint8_t>(fg & 15);
  if (bg >= 0) c.bg = static_cast<uint8_t>(bg & 7);
}

void Canvas::text(int x, int y, std::string_view cp437, int fg, int bg) {
  for (unsigned char ch : cp437) put(x++, y, ch, fg, bg);
}

void Canvas::text_centered(int y, std::string_view cp437, int fg, int bg) {
  text((kCols - static_cast<int>(cp437.size())) / 2, y, cp437, fg, bg);
}

void Canvas::fill(int x0, int y0, int x1, int y1, Cell c) {
  for (int y = y0; y <= y1; ++y)
    for (int x = x0; x <= x1; ++x)
      if (inside(x, y)) at(x, y) = c;
}

void Canvas::frame(int x0, int y0, int x1, int y1, int style, int fg, int bg) {
  // corners tl, tr, bl, br, horizontal, vertical
  static constexpr uint8_t kLines[2][6] = {{218, 191, 192, 217, 196, 179},
                                           {201, 187, 200, 188, 205, 186}};
  const uint8_t* l = kLines[style ? 1 : 0];
  for (int x = x0 + 1; x < x1; ++x) {
    put(x, y0, l[4], fg, bg);
    put(x, y1, l[4], fg, bg);
  }
  for (int y = y0 + 1; y < y1; ++y) {
    put(x0, y, l[5], fg, bg);
    put(x1, y, l[5], fg, bg);
  }
  put(x0, y0, l[0], fg, bg);
  put(x1, y0, l[1], fg, bg);
  put(x0, y1, l[2], fg, bg);
  put(x1, y1, l[3], fg, bg);
}

}  // namespace art
