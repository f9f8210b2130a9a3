// A picture in colour at twice the text resolution vertically (80 x 2*rows
// pixels, one text cell holds two pixels stacked), painted with the tools in
// paint.h and turned into code page 437 cells by quantize_onto().
#pragma once
#include <vector>

#include "canvas.h"

namespace art {

struct Rgb {
  float r = 0, g = 0, b = 0;
};
Rgb vga(int index);                       // the 16 text colours, as VGA shows them
Rgb mix(Rgb a, Rgb b, float t);           // a + (b - a) * t
Rgb scale(Rgb a, float k);
// A smooth gradient through `n` colour stops evenly spread over 0..1.
Rgb gradient(const Rgb* stops, int n, float t);

class Raster {
 public:
  explicit Raster(int text_rows) : w_(kCols), h_(text_rows * 2), px_(w_ * h_), set_(w_ * h_, 0) {}
  int width() const { return w_; }
  int height() const { return h_; }
  bool inside(int x, int y) const { return x >= 0 && x < w_ && y >= 0 && y < h_; }
  void set(int x, int y, Rgb c) {
    if (!inside(x, y)) return;
    px_[y * w_ + x] = c;
    set_[y * w_ + x] = 1;
  }
  void set_vga(int x, int y, int index) { set(x, y, vga(index)); }
  Rgb get(int x, int y) const { return px_[y * w_ + x]; }
  bool is_set(int x, int y) const { return inside(x, y) && set_[y * w_ + x]; }
  void unset(int x, int y) {
    if (inside(x, y)) set_[y * w_ + x] = 0;
  }

 private:
  int w_, h_;
  std::vector<Rgb> px_;
  std::vector<char> set_;
};

// Writes every cell of which at least one pixel is set as the cell (block,
// half block or shade, foreground and background) that looks closest to it.
// A pixel left unset takes the colour the canvas cell shows there.
void quantize_onto(const Raster& raster, Canvas& canvas);

}  // namespace art
