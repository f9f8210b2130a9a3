// The pack's GIFs: a plasma, a fire and a tunnel that move, and still
// pictures of fractals, a landscape at sunset, a ringed planet and the
// group's credits. Index 0 is black and 255 white in every palette, for the
// captions.
#include "gif_pictures.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "paint.h"

namespace images {

namespace {
// Paints each GIF by computing a palette index for its pixels rather than a colour. A painter
// starts from with_comment, lays out the palette with stops, and writes indices that must stay
// inside the bands of that palette, so stops and index ranges have to change together. Lettering
// goes on after the background, and only then is the image moved into the frame list. The painters
// share no state, and those that need random numbers make their own generator, so
// paint_gif_pictures could run them in another order and get the same pictures.
constexpr float kPi = 3.14159265f;

// The fraction is cut off before clamping, so 127.9 becomes 127. Callers pass limits within
// 0..255, which keeps the cast from wrapping.
uint8_t clamp_index(float v, int lo, int hi) {
  return uint8_t(std::clamp(int(v), lo, hi));
}

// Signs the bottom right corner, measuring the text first so that it ends 4 font pixels from the
// edge. Pictures 640 or more wide get double size. It relies on 255 being white and 0 black in the
// palette.
void caption(Indexed& img, const std::string& artist) {
  std::string tag = artist + "/DRAV";
  int scale = img.width() >= 640 ? 2 : 1;
  int x = img.width() - Indexed::text_width(tag, scale) - 4 * scale;
  img.text(x, img.height() - 10 * scale, tag, scale, 255, 0);
}

// The result has an all-black palette and no frames; the painter must fill in both, as write_gif
// refuses a picture without frames.
GifPicture with_comment(const std::string& title, const std::string& artist) {
  GifPicture p;
  p.comment = title + " by " + artist + " - DRAV PACK 1994";
  return p;
}

NamedGif plasma() {
  NamedGif g{"plasma.gif", "Halcyon", with_comment("Plasma", "Halcyon")};
  g.picture.palette = palette_from_stops({{0, {0, 0, 0}},
                                          {1, {40, 0, 80}},
                                          {64, {0, 60, 200}},
                                          {128, {0, 230, 230}},
                                          {170, {255, 255, 200}},
                                          {210, {250, 120, 20}},
                                          {254, {40, 0, 80}},
                                          {255, {255, 255, 255}}});
  for (int f = 0; f < 16; ++f) {
    Indexed img(320, 200);
    // Sixteen frames make one full turn. Each sine below uses t a whole number of times (1, -1, 1,
    // -2), so a frame 16 would equal frame 0 and the loop has no jump.
    float t = float(f) * 2 * kPi / 16;
    for (int y = 0; y < 200; ++y)
      for (int x = 0; x < 320; ++x) {
        float fx = float(x), fy = float(y);
        float v = std::sin(fx / 23 + t) + std::sin(fy / 13 - t) + std::sin((fx + fy) / 31 + t) +
                  std::sin(std::sqrt((fx - 160) * (fx - 160) + (fy - 100) * (fy - 100)) / 11 - 2 * t);
        // Four sines sum to -4..4, which maps to 1..253; a sum of 0 gives 1 + 126 = 127. Stops 1
        // and 254 have the same colour, so both extremes look alike.
        img.at(x, y) = clamp_index(1 + (v + 4) / 8 * 252, 1, 253);
      }
    img.text_centered(86, "DRAV", 4, 255, 0);
    caption(img, g.artist);
    g.picture.frames.push_back({std::move(img), 8});
  }
  return g;
}

NamedGif fire() {
  NamedGif g{"fire.gif", "Moloch", with_comment("Fire", "Moloch")};
  g.picture.palette = palette_from_stops({{0, {0, 0, 0}},
                                          {60, {120, 0, 0}},
                                          {120, {230, 60, 0}},
                                          {180, {255, 200, 0}},
                                          {230, {255, 255, 160}},
                                          {255, {255, 255, 255}}});
  int w = 320, h = 200;
  // Two rows more than the picture: row h + 1 is the fuel and row h lies between it and the
  // visible part.
  std::vector<int> heat(size_t(w) * (h + 2), 0);
  Indexed source(w, h);  // the words that burn
  source.text_centered(70, "DRAV", 8, 1);
  source.text_centered(140, "PACK", 4, 1);
  art::Rng rng(7);
  auto step = [&] {
    for (int x = 0; x < w; ++x) heat[size_t(h + 1) * w + x] = rng.range(0, 3) ? 255 : 40;
    // Going from the top down lets one buffer do: row y reads only rows y + 1 and y + 2, which
    // this step has not yet overwritten. The fuel row is the exception, being renewed just above.
    for (int y = 0; y < h + 1; ++y)
      for (int x = 0; x < w; ++x) {
        int below = (y + 1) * w;
        // Neighbours past the left or right edge repeat the edge column, and row h counts the fuel
        // row again in place of a row that does not exist.
        int sum = heat[below + std::max(0, x - 1)] + heat[below + x] + heat[below + std::min(w - 1, x + 1)] +
                  heat[size_t(std::min(h + 1, y + 2)) * w + x];
        int v = sum / 4 - rng.range(0, 2);
        // Letter pixels never fall below 200, so they act as a second source of heat. The mask has
        // only h rows, hence the test on y.
        if (y < h && source.at(x, y)) v = std::max(v, 200 + rng.range(0, 40));
        heat[size_t(y) * w + x] = std::max(0, v);
      }
  };
  // Warms up before the first frame, since the buffer starts cold and heat climbs at most two rows
  // a step.
  for (int i = 0; i < 60; ++i) step();
  for (int f = 0; f < 16; ++f) {
    step();
    step();
    Indexed img(w, h);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) img.at(x, y) = clamp_index(float(heat[size_t(y) * w + x]), 0, 254);
    caption(img, g.artist);
    g.picture.frames.push_back({std::move(img), 6});
  }
  return g;
}

NamedGif tunnel() {
  NamedGif g{"tunnel.gif", "Vector Jay", with_comment("Tunnel", "Vector Jay")};
  g.picture.palette = palette_from_stops({{0, {0, 0, 0}},
                                          {1, {0, 0, 0}},
                                          {90, {60, 0, 120}},
                                          {180, {40, 160, 255}},
                                          {254, {230, 255, 255}},
                                          {255, {255, 255, 255}}});
  for (int f = 0; f < 16; ++f) {
    Indexed img(320, 200);
    for (int y = 0; y < 200; ++y)
      for (int x = 0; x < 320; ++x) {
        float dx = float(x) - 160, dy = float(y) - 100;
        // The small addition keeps the division below from dividing by zero at the centre pixel
        // (160, 100).
        float dist = std::sqrt(dx * dx + dy * dy) + 0.01f;
        float depth = 3000.0f / dist;
        // Turns the angle into 0..1. Times 128 that is two periods of the 64-wide texture, so the
        // pattern meets itself where atan2 jumps from pi to -pi.
        float angle = std::atan2(dy, dx) / (2 * kPi) + 0.5f;
        int u = int(depth + float(f) * 4) & 63;
        int v = int(angle * 128 + float(f) * 2) & 63;
        float texture = float((u ^ v) & 63) / 63.0f;
        float fade = std::clamp(dist / 160.0f, 0.0f, 1.0f);
        // Brightness falls to black towards the centre, the far end. At distance 80 with texture 0
        // it is 0.25 * 0.5 * 253 + 1, index 32.
        img.at(x, y) = clamp_index(1 + (0.25f + 0.75f * texture) * fade * 253, 1, 254);
      }
    caption(img, g.artist);
    g.picture.frames.push_back({std::move(img), 7});
  }
  return g;
}

// Escape-time fractals with smooth colouring through indices 1..254.
template <typename Iterate>
void fractal(Indexed& img, float x0, float y0, float scale, int max_iterations, Iterate iterate) {
  // x0 and y0 are the middle of the picture, not a corner, and scale is the distance between
  // neighbouring pixels. The iterate function returns a negative number for points that never
  // escape.
  for (int py = 0; py < img.height(); ++py)
    for (int px = 0; px < img.width(); ++px) {
      float cx = x0 + (float(px) - float(img.width()) / 2) * scale;
      float cy = y0 + (float(py) - float(img.height()) / 2) * scale;
      float n = iterate(cx, cy, max_iterations);
      // Three indices per iteration, starting over after 253, so the colours repeat about every 84
      // iterations. Index 0 is left to the points that never escape.
      img.at(px, py) = n < 0 ? 0 : clamp_index(1 + std::fmod(n * 3.0f, 253.0f), 1, 254);
    }
}

float mandel_iterations(float cx, float cy, int max) {
  float zx = 0, zy = 0;
  for (int i = 0; i < max; ++i) {
    float x2 = zx * zx, y2 = zy * zy;
    // The logarithms remove the steps between iteration counts. Leaving at step i with a square
    // just over 256 gives i - 1; staying just under it means about 65536 one step later, which
    // gives i + 2 - 3, the same value.
    if (x2 + y2 > 256) return float(i) + 1 - std::log2(std::log2(x2 + y2) / 2);
    // zy has to be updated first, because it needs the old zx.
    zy = 2 * zx * zy + cy;
    zx = x2 - y2 + cx;
  }
  return -1;
}

NamedGif mandel() {
  NamedGif g{"mandel.gif", "Tallow", with_comment("Seahorse Valley", "Tallow")};
  g.picture.palette = palette_from_stops({{0, {0, 0, 0}},
                                          {1, {0, 7, 100}},
                                          {50, {32, 107, 203}},
                                          {100, {237, 255, 255}},
                                          {150, {255, 170, 0}},
                                          {200, {100, 20, 0}},
                                          {254, {0, 7, 100}},
                                          {255, {255, 255, 255}}});
  Indexed img(640, 480);
  fractal(img, -0.7435f, 0.1314f, 0.0045f / 640, 400, mandel_iterations);
  img.text(12, 12, "SEAHORSE VALLEY", 2, 255, 0);
  caption(img, g.artist);
  g.picture.frames.push_back({std::move(img), 0});
  return g;
}

NamedGif julia() {
  NamedGif g{"julia.gif", "Halcyon", with_comment("Julia", "Halcyon")};
  g.picture.palette = palette_from_stops({{0, {0, 0, 0}},
                                          {1, {20, 0, 30}},
                                          {60, {150, 0, 120}},
                                          {120, {255, 120, 200}},
                                          {160, {255, 240, 255}},
                                          {210, {80, 200, 160}},
                                          {254, {20, 0, 30}},
                                          {255, {255, 255, 255}}});
  Indexed img(800, 600);
  // Here the pixel is the starting z and the added constant is fixed at -0.8 + 0.156i, the reverse
  // of mandel_iterations.
  fractal(img, 0, 0, 3.2f / 800, 300, [](float zx, float zy, int max) {
    for (int i = 0; i < max; ++i) {
      float x2 = zx * zx, y2 = zy * zy;
      if (x2 + y2 > 256) return float(i) + 1 - std::log2(std::log2(x2 + y2) / 2);
      zy = 2 * zx * zy + 0.156f;
      zx = x2 - y2 - 0.8f;
    }
    // Must be a float literal: the lambda's return type is deduced, and its returns have to agree.
    return -1.0f;
  });
  caption(img, g.artist);
  g.picture.frames.push_back({std::move(img), 0});
  return g;
}

NamedGif landscape() {
  NamedGif g{"sundown.gif", "Krillex", with_comment("Sundown", "Krillex")};
  // 1..63 sky, 64..127 water, 128..254 land by light, 255 white.
  Palette p = palette_from_stops({{0, {0, 0, 0}},
                                  {1, {20, 10, 60}},
                                  {30, {140, 40, 110}},
                                  {55, {255, 140, 60}},
                                  {63, {255, 230, 150}},
                                  {64, {10, 10, 40}},
                                  {127, {200, 110, 80}},
                                  {128, {10, 15, 10}},
                                  {190, {60, 90, 40}},
                                  {230, {160, 140, 90}},
                                  {254, {255, 250, 240}},
                                  {255, {255, 255, 255}}});
  g.picture.palette = p;
  int w = 640, h = 400, horizon = 230;
  Indexed img(w, h);
  for (int y = 0; y < horizon; ++y)
    for (int x = 0; x < w; ++x) {
      float t = float(y) / float(horizon);
      float sun = std::hypot(float(x) - 420, float(y) - 190) < 42 ? 1.0f : 0.0f;
      // The sky stays at 62 or below, so 63 belongs to the sun alone.
      img.at(x, y) = sun > 0 ? 63 : clamp_index(1 + t * 58, 1, 62);
    }
  for (int y = horizon; y < h; ++y)  // the sea mirrors the sky with ripples
    for (int x = 0; x < w; ++x) {
      float ripple = std::sin(float(y) * 0.9f + std::sin(float(x) * 0.05f) * 2) * 4;
      // Row 230 reflects the row just above the horizon and row 399 about row 61. The clamp keeps
      // the source in the finished sky, never in the sea being painted.
      int mirror = std::clamp(2 * horizon - y + int(ripple), 0, horizon - 1);
      uint8_t sky = img.at(std::clamp(x + int(ripple), 0, w - 1), mirror);
      // Sky 1..63 moves to the water band at 64 and darkens towards the viewer: a reflected sun is
      // 127 at the horizon but 80 on the bottom row.
      img.at(x, y) = uint8_t(64 + (sky - 1) * 63 / 62 * (h - y + 60) / (h - horizon + 60));
    }
  // Far hills on the horizon, and a headland on the left in front.
  for (int x = 0; x < w; ++x) {
    float height = 70 * art::fbm(float(x) / 150, 3, 5);
    // Drawn after the sea, so the reflection shows sky only. at() does not check bounds, so the
    // height must stay within the 230 rows of sky.
    for (int y = int(float(horizon) - height); y < horizon; ++y) {
      float light = art::fbm(float(x) / 20, float(y) / 20, 9);
      img.at(x, y) = clamp_index(150 + light * 40, 128, 250);
    }
    float edge = 260 - float(x) * 0.55f - 40 * art::fbm(float(x) / 60, 11, 6);
    if (edge <= 0) continue;
    for (int y = std::max(0, h - int(edge)); y < h; ++y) {
      float light = art::fbm(float(x) / 14, float(y) / 14, 13);
      // Grows lighter downwards, by one index for every ten rows below the headland's top edge.
      img.at(x, y) = clamp_index(132 + light * 40 + float(y - (h - int(edge))) * 0.1f, 128, 200);
    }
  }
  img.text(16, 16, "SUNDOWN", 3, 255, 128);
  caption(img, g.artist);
  g.picture.frames.push_back({std::move(img), 0});
  return g;
}

NamedGif planet() {
  NamedGif g{"planet.gif", "Vector Jay", with_comment("Far Planet", "Vector Jay")};
  // 1..63 stars, 64..127 ocean, 128..191 land, 192..254 ring, 255 white.
  g.picture.palette = palette_from_stops({{0, {0, 0, 0}},
                                          {1, {10, 10, 20}},
                                          {63, {255, 255, 255}},
                                          {64, {0, 0, 10}},
                                          {127, {60, 160, 255}},
                                          {128, {5, 10, 0}},
                                          {191, {200, 220, 120}},
                                          {192, {30, 20, 10}},
                                          {254, {255, 220, 160}},
                                          {255, {255, 255, 255}}});
  int w = 640, h = 480;
  Indexed img(w, h);
  art::Rng rng(99);
  for (int i = 0; i < 900; ++i) img.set(rng.range(0, w - 1), rng.range(0, h - 1), uint8_t(rng.range(8, 63)));
  float cx = 300, cy = 250, r = 150;
  // Paints one half of the ring per call, so that the planet can be drawn between the two.
  auto ring = [&](bool front) {
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        float dx = (float(x) - cx) / 1.0f, dy = (float(y) - cy) / 0.28f;
        // Dividing dy by 0.28 turned the flat ellipse into a circle. This rotation hardly alters
        // the distance d; it tilts the line that parts front from back. That line meets the ring
        // about 180 pixels from the centre, outside the planet's radius of 150.
        float rx = dx * 0.95f + dy * 0.31f, ry = -dx * 0.31f + dy * 0.95f;
        float d = std::sqrt(rx * rx + ry * ry);
        if (d < 190 || d > 290) continue;
        bool is_front = ry > 0;
        if (front != is_front) continue;
        float band = 0.5f + 0.5f * std::sin(d * 0.18f);
        img.at(x, y) = clamp_index(192 + band * 60, 192, 254);
      }
  };
  ring(false);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      float dx = (float(x) - cx) / r, dy = (float(y) - cy) / r;
      float d2 = dx * dx + dy * dy;
      // Outside the disc there is no surface, and the root below would be of a negative number.
      if (d2 > 1) continue;
      float dz = std::sqrt(1 - d2);
      // The surface normal times a nearly unit-length light direction from the upper left. The
      // centre gets 0.62, ocean index 103; sides turned away clamp to 0.
      float light = std::clamp(-0.6f * dx - 0.5f * dy + 0.62f * dz, 0.0f, 1.0f);
      float land = art::fbm(dx * 3 + 5, dy * 3 + dz, 17);
      if (land > 0.55f) img.at(x, y) = clamp_index(128 + light * 63 * (0.6f + land * 0.4f), 128, 191);
      else img.at(x, y) = clamp_index(64 + light * 63, 64, 127);
    }
  ring(true);
  img.text(24, 420, "FAR PLANET", 3, 255, 0);
  caption(img, g.artist);
  g.picture.frames.push_back({std::move(img), 0});
  return g;
}

NamedGif credits() {
  NamedGif g{"credits.gif", "Krillex", with_comment("Credits", "Krillex")};
  // Copper bars: 1..127 a blue bar, 128..254 a gold bar.
  g.picture.palette = palette_from_stops({{0, {0, 0, 0}},
                                          {1, {0, 0, 30}},
                                          {64, {80, 160, 255}},
                                          {127, {0, 0, 30}},
                                          {128, {40, 10, 0}},
                                          {191, {255, 220, 80}},
                                          {254, {40, 10, 0}},
                                          {255, {255, 255, 255}}});
  Indexed img(320, 200);
  for (int y = 0; y < 200; ++y) {
    int phase = y % 40;
    // Each bar is 40 rows, and phase 0..39 stretches to 0..126, filling its band exactly: 1..127
    // or 128..254. Both bands are brightest in the middle.
    uint8_t v = (y / 40) % 2 == 0 ? uint8_t(1 + phase * 126 / 39) : uint8_t(128 + phase * 126 / 39);
    for (int x = 0; x < 320; ++x) img.at(x, y) = v;
  }
  img.text_centered(10, "DRAV", 6, 255, 0);
  const char* lines[] = {"ANSI  KRILLEX  VECTOR JAY", "HALCYON  MOLOCH  TALLOW", "MUSIC  THE SAME CREW",
                         "CODE  THE DRAV TOOLS", "ISSUE ONE  1994"};
  int y = 70;
  for (const char* l : lines) {
    img.text_centered(y, l, 2, 255, 0);
    y += 24;
  }
  g.picture.frames.push_back({std::move(img), 0});
  return g;
}
}  // namespace

std::vector<NamedGif> paint_gif_pictures() {
  std::vector<NamedGif> v;
  v.push_back(credits());
  v.push_back(plasma());
  v.push_back(fire());
  v.push_back(tunnel());
  v.push_back(mandel());
  v.push_back(julia());
  v.push_back(landscape());
  v.push_back(planet());
  return v;
}

}  // namespace images
