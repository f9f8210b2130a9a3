// Colours of the text screen and the choice of a cell for two pixels.
#include "raster.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace art {

namespace {
constexpr float kVga[16][3] = {
    {0, 0, 0},       {0, 0, 170},     {0, 170, 0},     {0, 170, 170},
    {170, 0, 0},     {170, 0, 170},   {170, 85, 0},    {170, 170, 170},
    {85, 85, 85},    {85, 85, 255},   {85, 255, 85},   {85, 255, 255},
    {255, 85, 85},   {255, 85, 255},  {255, 255, 85},  {255, 255, 255}};

// One way of showing a cell: the character with its colours and the two
// colours it gives at the top and bottom half, and a small cost that makes
// plain cells win over textured ones when both are about as close.
struct Candidate {
  Cell cell;
  Rgb top, bottom;
  float cost;
};

float distance(Rgb a, Rgb b) {
  float dr = a.r - b.r, dg = a.g - b.g, db = a.b - b.b;
  return 2 * dr * dr + 4 * dg * dg + 3 * db * db;
}

const std::vector<Candidate>& candidates() {
  static const std::vector<Candidate> list = [] {
    std::vector<Candidate> v;
    for (int b = 0; b < 8; ++b) v.push_back({{' ', 7, uint8_t(b)}, vga(b), vga(b), 0});
    for (int f = 8; f < 16; ++f) v.push_back({{cp::kFull, uint8_t(f), 0}, vga(f), vga(f), 0});
    constexpr uint8_t kShades[3] = {cp::kLight, cp::kMedium, cp::kDark};
    constexpr float kCover[3] = {0.28f, 0.5f, 0.72f};
    for (int f = 0; f < 16; ++f)
      for (int b = 0; b < 8; ++b) {
        if (f == b) continue;
        for (int s = 0; s < 3; ++s) {
          Rgb m = mix(vga(b), vga(f), kCover[s]);
          v.push_back({{kShades[s], uint8_t(f), uint8_t(b)}, m, m, 900});
        }
        v.push_back({{cp::kUpper, uint8_t(f), uint8_t(b)}, vga(f), vga(b), 150});
        v.push_back({{cp::kLower, uint8_t(f), uint8_t(b)}, vga(b), vga(f), 150});
      }
    return v;
  }();
  return list;
}

// The colour a canvas cell shows in its top or bottom half.
Rgb shown(const Cell& c, bool bottom) {
  switch (c.ch) {
    case cp::kFull: return vga(c.fg);
    case cp::kUpper: return bottom ? vga(c.bg) : vga(c.fg);
    case cp::kLower: return bottom ? vga(c.fg) : vga(c.bg);
    case cp::kLight: return mix(vga(c.bg), vga(c.fg), 0.28f);
    case cp::kMedium: return mix(vga(c.bg), vga(c.fg), 0.5f);
    case cp::kDark: return mix(vga(c.bg), vga(c.fg), 0.72f);
    default: return vga(c.bg);
  }
}
}  // namespace

Rgb vga(int index) {
  const float* c = kVga[index & 15];
  return {c[0], c[1], c[2]};
}

Rgb mix(Rgb a, Rgb b, float t) {
  return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}

Rgb scale(Rgb a, float k) { return {a.r * k, a.g * k, a.b * k}; }

Rgb gradient(const Rgb* stops, int n, float t) {
  if (n == 1) return stops[0];
  t = std::clamp(t, 0.0f, 1.0f) * float(n - 1);
  int i = std::min(int(t), n - 2);
  return mix(stops[i], stops[i + 1], t - float(i));
}

void quantize_onto(const Raster& raster, Canvas& canvas) {
  const auto& list = candidates();
  for (int y = 0; y < canvas.rows(); ++y)
    for (int x = 0; x < kCols; ++x) {
      bool top_set = raster.is_set(x, 2 * y), bottom_set = raster.is_set(x, 2 * y + 1);
      if (!top_set && !bottom_set) continue;
      Cell& cell = canvas.at(x, y);
      Rgb top = top_set ? raster.get(x, 2 * y) : shown(cell, false);
      Rgb bottom = bottom_set ? raster.get(x, 2 * y + 1) : shown(cell, true);
      const Candidate* best = &list[0];
      float best_error = 1e30f;
      for (const Candidate& c : list) {
        float e = distance(top, c.top) + distance(bottom, c.bottom) + c.cost;
        if (e < best_error) {
          best_error = e;
          best = &c;
        }
      }
      cell = best->cell;
    }
}

}  // namespace art
