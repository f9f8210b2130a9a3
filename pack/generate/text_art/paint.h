// Painting tools for rasters: noise for clouds, land and water, shapes,
// shaded spheres and little sprites drawn as strings of colour digits.
#pragma once
#include <cstdint>
#include <initializer_list>
#include <utility>
#include <vector>

#include "raster.h"

namespace art {

// A small deterministic generator, so that every build draws the same.
class Rng {
 public:
  explicit Rng(uint32_t seed) : s_(seed * 2654435761u + 0x9E3779B9u) { next(); }
  uint32_t next() {
    s_ ^= s_ << 13;
    s_ ^= s_ >> 17;
    s_ ^= s_ << 5;
    return s_;
  }
  float uniform() { return float(next() & 0xFFFFFF) / float(0x1000000); }  // 0..1
  int range(int lo, int hi) { return lo + int(next() % uint32_t(hi - lo + 1)); }  // inclusive

 private:
  uint32_t s_;
};

float hash01(int x, int y, uint32_t seed);
float value_noise(float x, float y, uint32_t seed);            // 0..1, smooth
float fbm(float x, float y, uint32_t seed, int octaves = 4);   // 0..1

// Rows y0..y1 (inclusive) through the colour stops, top to bottom.
void vertical_gradient(Raster& r, int y0, int y1, std::initializer_list<Rgb> stops);
void rect(Raster& r, int x0, int y0, int x1, int y1, Rgb c);  // inclusive
void disc(Raster& r, float cx, float cy, float radius, Rgb c);
// A sphere lit from (lx, ly) (-1..1 each), shaded through dark to bright stops.
void sphere(Raster& r, float cx, float cy, float radius, float lx, float ly,
            std::initializer_list<Rgb> dark_to_bright);
void polygon(Raster& r, const std::vector<std::pair<float, float>>& points, Rgb c);
void line(Raster& r, float x0, float y0, float x1, float y1, Rgb c);
// Rows of a sprite: '.' or ' ' is transparent, 0-9 and a-f are the colours.
void sprite(Raster& r, int x, int y, std::initializer_list<const char*> rows, bool mirror = false);

// Cell-level touches: a sprinkle of star characters on black cells.
void stars(Canvas& c, int y0, int y1, int count, uint32_t seed);
// The artist's tag, "name/DRAV" in the artist's colours, at (x, y).
void signature(Canvas& c, int x, int y, std::string_view artist, int colour1, int colour2);

}  // namespace art
