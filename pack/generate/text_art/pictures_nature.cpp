// Landscapes: a bay at sunset, a mountain range, a gate in a forest, dunes
// under the moon, a storm over the plain, lights over a swamp.
#include <cmath>
#include <utility>
#include <vector>

#include "pictures_list.h"
#include "scene_kit.h"

namespace art {

namespace {
void palm(Raster& r, float x, float base, float height, bool mirror) {
  Rgb dark = vga(0);
  for (int i = 0; i < int(height); ++i) {
    float t = float(i) / height;
    float px = x + (mirror ? -1 : 1) * 4 * t * t;
    r.set(int(px), int(base - float(i)), dark);
    r.set(int(px) + 1, int(base - float(i)), dark);
  }
  float tx = x + (mirror ? -4.0f : 4.0f), ty = base - height;
  for (int leaf = 0; leaf < 7; ++leaf) {
    float a = -2.9f + float(leaf) * 0.5f;
    for (int s = 0; s < 11; ++s) {
      float d = float(s);
      float lx = tx + std::cos(a) * d * 1.2f, ly = ty + std::sin(a) * d * 0.6f + d * d * 0.04f;
      r.set(int(lx), int(ly), dark);
    }
  }
}
}  // namespace

Canvas paint_sunset(const PictureCredit& credit) {
  Canvas c(24);
  Raster r(24);
  constexpr int kHorizon = 31;
  vertical_gradient(r, 0, kHorizon - 1, {vga(0), vga(1), vga(5), vga(4), vga(12), vga(14)});
  disc(r, 40, 28, 7.5f, vga(14));
  disc(r, 40, 28, 5.0f, vga(15));
  for (int y = kHorizon - 2; y < kHorizon; ++y)  // the sun sits on the sea
    for (int x = 0; x < r.width(); ++x) r.set(x, y, mix(r.get(x, y), vga(4), 0.3f));
  ground(r, float(kHorizon), 7, ridge_hills, 3, kHorizon - 1, vga(0), vga(5), 0.2f);
  for (int x = 24; x < 56; ++x)  // a gap in the hills where the sun goes down
    for (int y = 20; y < kHorizon - 1; ++y)
      if (!(r.get(x, y).r > 150 || r.get(x, y).g > 80)) r.set(x, y, mix(vga(4), vga(12), float(y - 20) / 11));
  disc(r, 40, 28, 7.5f, vga(14));
  disc(r, 40, 28, 5.0f, vga(15));
  water(r, kHorizon, 47, vga(1), 0.45f, 8);
  palm(r, 68, 47, 26, true);
  palm(r, 9, 47, 20, false);
  title_logo(r, 1, credit.title, {15, 14, 14, 12, 12, 4, 4}, 15, 0);
  quantize_onto(r, c);
  stars(c, 0, 4, 25, 11);
  sign_bottom(c, 23, credit.artist, 14, 12);
  return c;
}

Canvas paint_mountain(const PictureCredit& credit) {
  Canvas c(24);
  Raster r(24);
  vertical_gradient(r, 0, 28, {vga(1), vga(9), vga(11), vga(15)});
  // The peak: a sharp ridge with snow above the snow line.
  for (int x = 0; x < r.width(); ++x) {
    float dx = std::fabs(float(x) - 44) / 40;
    float top = 12 + 20 * dx * dx + 40 * dx + 3 * fbm(float(x) * 0.15f, 2, 21);
    for (int y = int(top); y < 42; ++y) {
      float n = fbm(float(x) * 0.25f, float(y) * 0.55f, 22);
      bool lit = float(x) < 44 + 6 * (n - 0.5f);  // the sun is on the left face
      bool snow = y < 24 + 5 * n - 8 * dx;
      Rgb rock = lit ? mix(vga(8), vga(7), n) : mix(vga(0), vga(8), n);
      Rgb ice = lit ? mix(vga(7), vga(15), n + 0.3f) : mix(vga(8), vga(7), n + 0.2f);
      r.set(x, y, snow ? ice : rock);
    }
  }
  ground(r, 35, 7, ridge_hills, 31, 40, vga(1), vga(8), 0.15f);
  ground(r, 40, 5, ridge_hills, 37, 47, vga(0), vga(2), 0.2f);
  Rng rng(5);
  for (int i = 0; i < 28; ++i) {  // pines in front
    float x = float(rng.range(0, 79)), base = float(rng.range(42, 47)), h = float(rng.range(4, 7));
    polygon(r, {{x, base - h}, {x - h * 0.35f, base}, {x + h * 0.35f, base}}, i % 3 ? vga(0) : vga(2));
  }
  title_logo(r, 2, credit.title, {15, 15, 7, 7, 8, 8, 1}, 15, 1);
  quantize_onto(r, c);
  sign_bottom(c, 23, credit.artist, 7, 2);
  return c;
}

Canvas paint_forestgt(const PictureCredit& credit) {
  Canvas c(24);
  Raster r(24);
  // Light beyond the gate, the gate's stone, the trunks in front.
  vertical_gradient(r, 0, 47, {vga(0), vga(2), vga(10), vga(14)});
  for (int y = 0; y < 48; ++y)
    for (int x = 0; x < 80; ++x) {
      float d = std::hypot((float(x) - 40) / 1.6f, float(y) - 30) / 30;
      Rgb glow = mix(vga(14), vga(2), std::min(1.0f, d));
      r.set(x, y, d > 1 ? mix(vga(0), vga(2), fbm(float(x) * 0.2f, float(y) * 0.3f, 4) * 0.6f) : glow);
    }
  // The arch: two pillars and a round top of stones.
  for (int y = 12; y < 44; ++y)
    for (int x = 0; x < 80; ++x) {
      float dx = float(x) - 40, dy = float(y) - 26;
      float ring = std::hypot(dx / 1.3f, dy);
      bool arch = (y < 26 && ring > 11 && ring < 16) || (y >= 26 && std::fabs(dx) > 14 && std::fabs(dx) < 21);
      if (!arch) continue;
      bool joint = (int(ring * 1.3f) % 4 == 0 && y < 26) || (y >= 26 && y % 4 == 0);
      float n = fbm(float(x) * 0.4f, float(y) * 0.4f, 7);
      r.set(x, y, joint ? vga(0) : mix(vga(8), vga(7), n * (dx < 0 ? 1.0f : 0.6f)));
    }
  // The path: narrowing to the gate.
  polygon(r, {{33, 44}, {47, 44}, {70, 48}, {10, 48}}, vga(6));
  for (int x = 0; x < 80; ++x)
    for (int y = 44; y < 48; ++y)
      if (r.is_set(x, y) && r.get(x, y).r == vga(6).r && fbm(float(x) * 0.5f, float(y), 3) > 0.55f)
        r.set(x, y, vga(8));
  Rng rng(12);
  for (int t = 0; t < 9; ++t) {  // trunks, thick near the edges
    int x = t < 5 ? rng.range(0, 14) : rng.range(65, 78);
    int w = rng.range(2, 4);
    for (int y = 0; y < 48; ++y)
      for (int k = 0; k < w; ++k) r.set(x + k, y, k == 0 ? vga(8) : mix(vga(0), vga(6), 0.35f * float(k) / float(w)));
  }
  title_logo(r, 1, credit.title, {15, 10, 10, 2, 2, 2, 8}, 15, 0);
  quantize_onto(r, c);
  sign_bottom(c, 23, credit.artist, 10, 2);
  return c;
}

Canvas paint_desertmn(const PictureCredit& credit) {
  Canvas c(24);
  Raster r(24);
  vertical_gradient(r, 0, 47, {vga(0), vga(0), vga(1), vga(5), vga(5)});
  sphere(r, 60, 24, 10, -0.5f, -0.4f, {vga(8), vga(7), vga(15)});
  Rng rng(3);
  for (int i = 0; i < 9; ++i) {  // craters
    float a = rng.uniform() * 6.28f, d = rng.uniform() * 8;
    disc(r, 60 + std::cos(a) * d, 24 + std::sin(a) * d, 0.8f + rng.uniform() * 1.2f, mix(vga(8), vga(7), 0.5f));
  }
  for (int layer = 0; layer < 3; ++layer) {  // dunes, far to near
    float base = 34 + float(layer) * 6;
    for (int x = 0; x < 80; ++x) {
      float top = base - 4 * std::sin(float(x) * (0.07f + 0.03f * float(layer)) + float(layer) * 2) -
                  3 * fbm(float(x) * 0.05f, float(layer), 40);
      for (int y = int(top); y < 48; ++y) {
        float slope = std::cos(float(x) * (0.07f + 0.03f * float(layer)) + float(layer) * 2);
        Rgb lit = layer == 2 ? vga(6) : layer == 1 ? mix(vga(6), vga(4), 0.5f) : vga(4);
        r.set(x, y, slope > 0 ? lit : scale(lit, 0.55f));
      }
    }
  }
  auto cactus = [&](float x, float base, float h) {
    rect(r, int(x), int(base - h), int(x) + 1, int(base), vga(0));
    rect(r, int(x) - 3, int(base - h * 0.6f), int(x) - 2, int(base - h * 0.3f), vga(0));
    rect(r, int(x) - 3, int(base - h * 0.3f), int(x), int(base - h * 0.3f), vga(0));
    rect(r, int(x) + 3, int(base - h * 0.75f), int(x) + 4, int(base - h * 0.45f), vga(0));
    rect(r, int(x) + 1, int(base - h * 0.45f), int(x) + 4, int(base - h * 0.45f), vga(0));
  };
  cactus(14, 46, 16);
  cactus(70, 45, 10);
  title_logo(r, 1, credit.title, {15, 13, 13, 5, 5, 1, 1}, 15, 0);
  quantize_onto(r, c);
  stars(c, 4, 14, 45, 19);
  sign_bottom(c, 23, credit.artist, 13, 5);
  return c;
}

Canvas paint_stormfrt(const PictureCredit& credit) {
  Canvas c(24);
  Raster r(24);
  // The bolt's path first, so that the clouds can glow round it.
  Rng rng(9);
  std::vector<std::pair<float, float>> bolt = {{47, 8}};
  while (bolt.back().second < 39)
    bolt.push_back({bolt.back().first + float(rng.range(-3, 3)), bolt.back().second + float(rng.range(2, 4))});
  for (int y = 0; y < 48; ++y)
    for (int x = 0; x < 80; ++x) {
      // Billows: darker at the top, their lower edges catching light.
      float n = fbm(float(x) * 0.05f, float(y) * 0.16f, 50, 5);
      float billow = std::fmod(n * 6 + float(y) * 0.12f, 1.0f);
      float t = float(y) / 38;
      Rgb cloud = mix(vga(0), vga(8), std::clamp(n * 0.8f + t * 0.5f, 0.0f, 1.0f));
      if (billow > 0.8f) cloud = mix(cloud, vga(7), 0.5f);
      float d = 1e9f;
      for (auto [bx, by] : bolt) d = std::min(d, std::hypot((float(x) - bx) / 2, float(y) - by));
      if (d < 9) cloud = mix(cloud, vga(9), (9 - d) / 12);
      r.set(x, y, mix(cloud, vga(1), 0.2f));
    }
  ground(r, 40, 3, ridge_hills, 51, 47, vga(0), vga(2), 0.3f);
  for (size_t i = 1; i < bolt.size(); ++i) {
    line(r, bolt[i - 1].first, bolt[i - 1].second, bolt[i].first, bolt[i].second, vga(15));
    line(r, bolt[i - 1].first + 1, bolt[i - 1].second, bolt[i].first + 1, bolt[i].second, vga(11));
  }
  float bx = bolt[3].first, by = bolt[3].second;  // a branch
  for (int i = 0; i < 4; ++i) {
    float nbx = bx - float(rng.range(1, 4)), nby = by + float(rng.range(2, 3));
    line(r, bx, by, nbx, nby, vga(11));
    bx = nbx, by = nby;
  }
  // A house on the plain, its window lit.
  polygon(r, {{12, 40}, {19, 35}, {26, 40}}, vga(0));
  rect(r, 13, 40, 25, 44, vga(0));
  rect(r, 16, 41, 17, 42, vga(14));
  title_logo(r, 1, credit.title, {15, 11, 11, 9, 9, 1, 1}, 15, 0);
  quantize_onto(r, c);
  rain(c, 6, 22, 260, 77);
  sign_bottom(c, 23, credit.artist, 11, 9);
  return c;
}

Canvas paint_swamp(const PictureCredit& credit) {
  Canvas c(24);
  Raster r(24);
  vertical_gradient(r, 0, 30, {vga(0), vga(0), scale(vga(2), 0.5f), vga(2)});
  disc(r, 60, 16, 6, mix(vga(7), vga(2), 0.3f));
  ground(r, 30, 5, ridge_hills, 61, 31, vga(0), mix(vga(0), vga(2), 0.5f), 0.2f);
  water(r, 32, 47, vga(2), 0.5f, 62);
  for (int y = 24; y < 40; ++y)  // fog over the water
    for (int x = 0; x < 80; ++x) {
      float f = fbm(float(x) * 0.05f, float(y) * 0.3f, 63);
      if (f > 0.55f) r.set(x, y, mix(r.get(x, y), vga(8), (f - 0.55f) * 2.5f));
    }
  auto dead_tree = [&](float x, float base, float h, uint32_t seed) {
    Rng rng(seed);
    rect(r, int(x), int(base - h), int(x) + 1, int(base), vga(0));
    for (int b = 0; b < 5; ++b) {
      float by = base - h * (0.4f + 0.12f * float(b));
      float dir = b % 2 ? 1.0f : -1.0f;
      float len = float(rng.range(4, 9));
      line(r, x, by, x + dir * len, by - len * 0.5f, vga(0));
      line(r, x + dir * len, by - len * 0.5f, x + dir * (len + 2), by - len * 0.5f - 3, vga(0));
    }
  };
  dead_tree(12, 44, 30, 1);
  dead_tree(70, 40, 22, 2);
  dead_tree(34, 36, 12, 3);
  title_logo(r, 1, credit.title, {15, 10, 10, 2, 2, 8, 8}, 15, 0);
  quantize_onto(r, c);
  Rng rng(64);
  for (int i = 0; i < 34; ++i) {  // the lights
    int x = rng.range(2, 77), y = rng.range(8, 21);
    if (c.at(x, y).bg == 0 || c.at(x, y).bg == 2) c.put(x, y, i % 3 ? cp::kDot : cp::kBullet, i % 4 ? 10 : 14);
  }
  sign_bottom(c, 23, credit.artist, 10, 2);
  return c;
}

}  // namespace art
