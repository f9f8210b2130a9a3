// The shared pieces of the pictures.
#include "scene_kit.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <string>

namespace art {

LogoStyle title_style(std::initializer_list<int> stops, int highlight, int shadow, bool bold) {
  LogoStyle s;
  s.sx = 1;
  s.sy = 2;
  s.gap = 1;
  s.bold = bold;
  s.fill = vertical_fill(stops, highlight);
  if (shadow >= 0) {
    s.shadow = true;
    s.shadow_colour = vga(shadow);
    s.shadow_dx = 1;
    s.shadow_dy = 1;
  }
  return s;
}

void title_logo(Raster& r, int y, std::string_view text, std::initializer_list<int> stops, int highlight,
                int shadow) {
  std::string upper;
  for (char c : text) upper += char(std::toupper(static_cast<unsigned char>(c)));
  LogoStyle bold = title_style(stops, highlight, shadow, true);
  if (logo_width(upper, bold) <= kCols - 2) {
    draw_logo_centered(r, y, upper, bold);
    return;
  }
  LogoStyle thin = title_style(stops, highlight, shadow, false);
  draw_logo_centered(r, y, upper, thin);
}

float ridge_hills(float x, uint32_t seed) { return fbm(x * 0.05f, 0.5f, seed, 4); }

float ridge_peaks(float x, uint32_t seed) {
  float n = fbm(x * 0.04f, 1.5f, seed, 5);
  return std::pow(n, 1.6f) * 1.6f;
}

void ground(Raster& r, float base, float height, Ridge ridge, uint32_t seed, int y_end, Rgb dark, Rgb light,
            float texture) {
  for (int x = 0; x < r.width(); ++x) {
    int top = int(base - height * ridge(float(x), seed));
    for (int y = std::max(0, top); y <= y_end; ++y) {
      float n = fbm(float(x) * texture, float(y) * texture * 2, seed + 5, 3);
      r.set(x, y, mix(dark, light, n));
    }
  }
}

void water(Raster& r, int y0, int y1, Rgb tint, float darkness, uint32_t seed) {
  for (int y = y0; y <= y1; ++y) {
    int mirror = std::max(0, 2 * y0 - y - 1);
    for (int x = 0; x < r.width(); ++x) {
      int shift = int(std::lround(2.0f * (value_noise(float(x) * 0.2f, float(y) * 0.9f, seed) - 0.5f)));
      int sx = std::clamp(x + shift, 0, r.width() - 1);
      Rgb above = r.is_set(sx, mirror) ? r.get(sx, mirror) : vga(0);
      float depth = float(y - y0) / float(std::max(1, y1 - y0));
      r.set(x, y, mix(scale(above, 1 - darkness * (0.5f + 0.5f * depth)), tint, 0.25f));
    }
  }
}

void rain(Canvas& c, int y0, int y1, int count, uint32_t seed) {
  Rng rng(seed);
  for (int i = 0; i < count; ++i) {
    int x = rng.range(0, kCols - 1), y = rng.range(y0, y1);
    if (!c.inside(x, y)) continue;
    Cell& cell = c.at(x, y);
    if (cell.bg <= 1 && (cell.ch == ' ' || cell.ch == cp::kLight)) {
      cell.ch = rng.range(0, 2) ? '/' : ',';
      cell.fg = rng.range(0, 1) ? 9 : 3;
    }
  }
}

void sign_bottom(Canvas& c, int y, std::string_view artist, int colour1, int colour2) {
  std::string name;
  for (char ch : artist)
    if (ch != ' ') name += char(std::tolower(static_cast<unsigned char>(ch)));
  int width = int(name.size()) + 13;
  int x = kCols - 1 - width;
  c.blank(x - 1, y, kCols - 2, y);
  signature(c, x, y, artist, colour1, colour2);
}

}  // namespace art
