// A 256-colour picture: palette indices and the palette, as GIF frames and
// FLI frames store them; with a few drawing tools the GIFs and the
// animations share.
#pragma once
#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

namespace images {

struct Colour {
  uint8_t r = 0, g = 0, b = 0;
  bool operator==(const Colour&) const = default;
};
using Palette = std::array<Colour, 256>;

// A palette through colour stops at the given indices (ascending, the first
// at 0 and the last at 255), evenly blended between them.
struct Stop {
  int index;
  Colour colour;
};
Palette palette_from_stops(std::initializer_list<Stop> stops);

class Indexed {
 public:
  Indexed(int width, int height, uint8_t fill = 0) : w_(width), h_(height), px_(size_t(width) * height, fill) {}
  int width() const { return w_; }
  int height() const { return h_; }
  uint8_t& at(int x, int y) { return px_[size_t(y) * w_ + x]; }
  uint8_t at(int x, int y) const { return px_[size_t(y) * w_ + x]; }
  void set(int x, int y, uint8_t v) {
    if (x >= 0 && y >= 0 && x < w_ && y < h_) at(x, y) = v;
  }
  const std::vector<uint8_t>& pixels() const { return px_; }
  std::vector<uint8_t>& pixels() { return px_; }
  bool operator==(const Indexed&) const = default;

  // Text in the pack's block font, each font pixel a `scale` square,
  // with a shadow one font pixel down right when shadow >= 0.
  void text(int x, int y, std::string_view s, int scale, uint8_t colour, int shadow = -1);
  void text_centered(int y, std::string_view s, int scale, uint8_t colour, int shadow = -1);
  static int text_width(std::string_view s, int scale);

 private:
  int w_, h_;
  std::vector<uint8_t> px_;
};

}  // namespace images
