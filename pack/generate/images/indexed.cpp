// Palettes from stops, and text in the block font on indexed pictures.
#include "indexed.h"

#include "block_font.h"

namespace images {

// Builds palettes by blending between neighbouring stops, and draws text by enlarging font pixels
// into squares. Text measuring and drawing advance by the same step, glyph width plus one, and
// must stay in agreement for centring to work.
Palette palette_from_stops(std::initializer_list<Stop> stops) {
  Palette p{};
  const Stop* prev = stops.begin();
  for (const Stop* s = stops.begin() + 1; s != stops.end(); ++s) {
    for (int i = prev->index; i <= s->index; ++i) {
      // Two stops on one index would divide by zero; t = 0 then keeps the earlier colour.
      float t = s->index == prev->index ? 0 : float(i - prev->index) / float(s->index - prev->index);
      auto blend = [t](uint8_t a, uint8_t b) { return uint8_t(float(a) + (float(b) - float(a)) * t + 0.5f); };
      p[i] = {blend(prev->colour.r, s->colour.r), blend(prev->colour.g, s->colour.g),
              blend(prev->colour.b, s->colour.b)};
    }
    prev = s;
  }
  return p;
}

int Indexed::text_width(std::string_view s, int scale) {
  int w = 0;
  for (char c : s) w += (art::glyph_for(c).width + 1) * scale;
  // Drops the gap after the last glyph.
  return s.empty() ? 0 : w - scale;
}

void Indexed::text(int x, int y, std::string_view s, int scale, uint8_t colour, int shadow) {
  // The whole shadow goes first, so no letter's shadow covers its neighbour.
  for (int pass = shadow >= 0 ? 0 : 1; pass < 2; ++pass) {
    int cx = x;
    for (char c : s) {
      const art::Glyph& g = art::glyph_for(c);
      for (int fy = 0; fy < art::kGlyphHeight; ++fy)
        for (int fx = 0; fx < art::kGlyphWidth; ++fx) {
          if (!art::glyph_pixel(g, fx, fy)) continue;
          int off = pass == 0 ? scale : 0;
          for (int dy = 0; dy < scale; ++dy)
            for (int dx = 0; dx < scale; ++dx)
              set(cx + fx * scale + dx + off, y + fy * scale + dy + off, pass == 0 ? uint8_t(shadow) : colour);
        }
      cx += (g.width + 1) * scale;
    }
  }
}

void Indexed::text_centered(int y, std::string_view s, int scale, uint8_t colour, int shadow) {
  // Text wider than the picture starts at a negative x, and set() clips it.
  text((w_ - text_width(s, scale)) / 2, y, s, scale, colour, shadow);
}

}  // namespace images
