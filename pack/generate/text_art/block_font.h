// The pack's own letter shapes: a 5 by 7 pixel font for the block-letter
// logos of the pictures, the banner, the GIFs and the animations.
#pragma once
#include <functional>
#include <string_view>

#include "raster.h"

namespace art {

constexpr int kGlyphWidth = 5, kGlyphHeight = 7;

// Rows of the glyph of a character (upper case; unknown characters give the
// blank glyph), '#' for a set pixel. `width` is how many columns it uses.
struct Glyph {
  const char* rows[kGlyphHeight];
  int width;
};
const Glyph& glyph_for(char c);
bool glyph_pixel(const Glyph& g, int x, int y);

// Where a logo pixel lies: u, v in 0..1 across the whole logo, and whether
// the font pixel is on the top or left edge of its letter (for bevels).
struct LogoPixel {
  float u, v;
  bool top_edge, left_edge, bottom_edge;
};
using LogoFill = std::function<Rgb(const LogoPixel&)>;

struct LogoStyle {
  int sx = 1, sy = 2;  // raster pixels per font pixel
  int gap = 1;         // font pixels between letters
  int slant = 0;       // raster pixels the top leans right (italic)
  bool bold = false;   // every stroke one font pixel wider to the right
  LogoFill fill;
  bool shadow = false;
  Rgb shadow_colour{};
  int shadow_dx = 1, shadow_dy = 1;  // raster pixels
};

int logo_width(std::string_view text, const LogoStyle& style);  // raster pixels
int logo_height(const LogoStyle& style);
// Paints the logo with its top left corner at raster pixel (x, y).
void draw_logo(Raster& raster, int x, int y, std::string_view text, const LogoStyle& style);
// The same centred across the 80 columns.
void draw_logo_centered(Raster& raster, int y, std::string_view text, const LogoStyle& style);

// A fill that runs through colour stops from top to bottom, with the top
// edge of every letter one stop brighter (`highlight`).
LogoFill vertical_fill(std::initializer_list<int> vga_stops, int highlight = -1);

}  // namespace art
