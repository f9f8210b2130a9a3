// Drawing the animations frame by frame.
#include "animations.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "block_font.h"
#include "paint.h"

namespace images {

namespace {
constexpr int kW = 320, kH = 200;

Palette faded(const Palette& p, float level) {
  Palette out = p;
  for (Colour& c : out) {
    c.r = uint8_t(float(c.r) * level);
    c.g = uint8_t(float(c.g) * level);
    c.b = uint8_t(float(c.b) * level);
  }
  return out;
}

// The logo in the block font, scaled by `scale` (fractional while it
// zooms), centred on (cx, cy), its rows shaded through indices 64..127.
void zoomed_logo(Indexed& img, const std::string& text, float scale, int cx, int cy) {
  int font_w = Indexed::text_width(text, 1);
  float w = float(font_w) * scale, h = float(art::kGlyphHeight) * scale;
  int x0 = int(float(cx) - w / 2), y0 = int(float(cy) - h / 2);
  for (int y = std::max(0, y0); y < std::min(kH, int(float(y0) + h)); ++y)
    for (int x = std::max(0, x0); x < std::min(kW, int(float(x0) + w)); ++x) {
      int fx = int(float(x - x0) / scale), fy = int(float(y - y0) / scale);
      int gx = 0;  // find the glyph under fx
      for (char c : text) {
        const art::Glyph& g = art::glyph_for(c);
        if (fx < gx + g.width + 1) {
          if (art::glyph_pixel(g, fx - gx, fy)) img.at(x, y) = uint8_t(64 + 63 * (y - y0) / std::max(1, int(h)));
          break;
        }
        gx += g.width + 1;
      }
    }
}
}  // namespace

std::vector<FliFrame> intro_frames() {
  Palette base = palette_from_stops({{0, {0, 0, 0}},
                                     {1, {20, 20, 40}},
                                     {63, {255, 255, 255}},
                                     {64, {255, 255, 255}},
                                     {80, {120, 230, 255}},
                                     {110, {20, 80, 220}},
                                     {127, {10, 10, 90}},
                                     {128, {0, 0, 0}},
                                     {254, {0, 0, 0}},
                                     {255, {255, 255, 255}}});
  struct Star {
    float x, y, z;
  };
  art::Rng rng(1994);
  std::vector<Star> stars(220);
  for (Star& s : stars) s = {rng.uniform() * 2 - 1, rng.uniform() * 2 - 1, rng.uniform() * 3 + 0.2f};

  std::vector<FliFrame> frames;
  for (int f = 0; f < kIntroFrames; ++f) {
    FliFrame frame;
    Indexed& img = frame.image;
    for (Star& s : stars) {
      s.z -= 0.06f;
      if (s.z < 0.15f) s = {rng.uniform() * 2 - 1, rng.uniform() * 2 - 1, 3.2f};
      int x = int(160 + s.x / s.z * 160), y = int(100 + s.y / s.z * 100);
      uint8_t shade = uint8_t(std::clamp(63 - int(s.z * 18), 4, 63));
      img.set(x, y, shade);
      if (s.z < 0.8f) img.set(x + 1, y, shade);
    }
    if (f >= 16) {
      float t = std::min(1.0f, float(f - 16) / 30.0f);
      float scale = 0.5f + 9.5f * (1 - (1 - t) * (1 - t));
      zoomed_logo(img, "DRAV", scale, 160, 80);
    }
    if (f >= 50) img.text_centered(130, "PACK", 4, 70, 127);
    if (f >= 58) img.text_centered(170, "ISSUE ONE  1994", 1, 255);
    frame.palette = base;
    if (f >= 46 && f < 52) frame.palette = faded(base, 1.0f);  // a white flash as the logo lands
    if (f == 46 || f == 47) for (int i = 64; i < 128; ++i) frame.palette[i] = {255, 255, 255};
    if (f >= kIntroFrames - 10) frame.palette = faded(base, float(kIntroFrames - 1 - f) / 10.0f);
    frames.push_back(std::move(frame));
  }
  return frames;
}

std::vector<FliFrame> outro_frames() {
  // 1..96: three bars (red, green, blue) rolled by cycling these entries;
  // 128..191 the text gradient; 255 white.
  Indexed picture(kW, kH);
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x) picture.at(x, y) = uint8_t(1 + (y + x / 40) % 96);
  for (int y = 50; y < 150; ++y)
    for (int x = 20; x < 300; ++x) picture.at(x, y) = 0;
  picture.text_centered(60, "THE END", 5, 130, 0);
  for (int y = 60; y < 95; ++y)
    for (int x = 0; x < kW; ++x)
      if (picture.at(x, y) == 130) picture.at(x, y) = uint8_t(128 + (y - 60) * 63 / 35);
  picture.text_centered(110, "DRAV PACK", 2, 255, 0);
  const std::string scroller = "THANKS FOR WATCHING   SEE YOU IN ISSUE TWO   GREETINGS TO ALL ARTISTS   ";
  int scroller_width = Indexed::text_width(scroller, 2);

  std::vector<FliFrame> frames;
  for (int f = 0; f < kOutroFrames; ++f) {
    FliFrame frame;
    frame.image = picture;
    int offset = 300 - f * 6;
    for (int y = 130; y < 146; ++y)
      for (int x = 20; x < 300; ++x) frame.image.at(x, y) = 0;
    Indexed line(kW + scroller_width, 16);
    line.text(0, 0, scroller, 2, 255);
    for (int y = 0; y < 16; ++y)
      for (int x = 20; x < 300; ++x) {
        int sx = x - offset;
        if (sx >= 0 && sx < line.width() && line.at(sx, y)) frame.image.at(x, 130 + y) = 255;
      }
    Palette p = palette_from_stops({{0, {0, 0, 0}}, {1, {0, 0, 0}}, {255, {255, 255, 255}}});
    for (int i = 0; i < 96; ++i) {
      int k = (i + f * 2) % 96;  // the roll
      int bar = k / 32, pos = k % 32;
      float v = std::sin(float(pos) / 31.0f * 3.14159f);
      uint8_t level = uint8_t(40 + 215 * v);
      p[1 + i] = bar == 0 ? Colour{level, uint8_t(level / 5), 0}
                 : bar == 1 ? Colour{0, level, uint8_t(level / 3)}
                            : Colour{uint8_t(level / 4), uint8_t(level / 3), level};
    }
    p[0] = {0, 0, 0};
    for (int i = 128; i < 192; ++i) {
      float t = float(i - 128) / 63.0f;
      p[i] = {255, uint8_t(255 - 120 * t), uint8_t(80 * (1 - t))};
    }
    p[255] = {255, 255, 255};
    if (f >= kOutroFrames - 14) p = faded(p, float(kOutroFrames - 1 - f) / 14.0f);
    frame.palette = p;
    frames.push_back(std::move(frame));
  }
  return frames;
}

}  // namespace images
