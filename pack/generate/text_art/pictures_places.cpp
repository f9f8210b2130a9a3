// Places: a city at midnight, a street in the rain, an old tower, a palace
// of ice, the last train over the bridge, a ghost ship.
#include <cmath>

#include "pictures_list.h"
#include "scene_kit.h"

namespace art {

namespace {
// Buildings with lit windows, from x0 to x1, standing on `base`.
void skyline(Raster& r, int x0, int x1, int base, int min_h, int max_h, Rgb wall, float lit, uint32_t seed) {
  Rng rng(seed);
  int x = x0;
  while (x < x1) {
    int w = rng.range(4, 9), h = rng.range(min_h, max_h);
    rect(r, x, base - h, std::min(x1, x + w - 1), base, wall);
    for (int wy = base - h + 2; wy < base - 1; wy += 2)
      for (int wx = x + 1; wx < std::min(x1, x + w - 1); wx += 2)
        if (rng.uniform() < lit) r.set(wx, wy, rng.range(0, 3) ? vga(14) : vga(11));
    if (rng.range(0, 4) == 0) r.set(x + w / 2, base - h - 1, vga(12));  // a warning light
    x += w + rng.range(0, 1);
  }
}

void street_lamp(Raster& r, Canvas* c, int x, int base, int h) {
  rect(r, x, base - h, x, base, vga(8));
  rect(r, x - 1, base - h - 1, x + 1, base - h, vga(14));
  (void)c;
}
}  // namespace

Canvas paint_midnight(const PictureCredit& credit) {
  Canvas c(24);
  Raster r(24);
  vertical_gradient(r, 0, 47, {vga(0), vga(0), vga(1), vga(5)});
  disc(r, 12, 12, 4, vga(7));
  disc(r, 13.5f, 11, 3.6f, vga(0));
  skyline(r, 0, 79, 47, 10, 22, mix(vga(1), vga(8), 0.5f), 0.15f, 2);
  skyline(r, 2, 79, 47, 5, 16, vga(0), 0.35f, 3);
  // A tower with a spire in the middle.
  rect(r, 38, 14, 43, 47, vga(8));
  polygon(r, {{38, 14}, {40.5f, 4}, {43, 14}}, vga(8));
  r.set(40, 3, vga(12));
  for (int y = 16; y < 46; y += 2) r.set(40, y, vga(14));
  title_logo(r, 1, credit.title, {15, 13, 13, 5, 5, 1, 1}, 15, 0);
  quantize_onto(r, c);
  stars(c, 0, 9, 50, 31);
  sign_bottom(c, 23, credit.artist, 13, 5);
  return c;
}

Canvas paint_rainystr(const PictureCredit& credit) {
  Canvas c(24);
  Raster r(24);
  vertical_gradient(r, 0, 32, {vga(0), vga(0), vga(1), mix(vga(8), vga(1), 0.5f)});
  skyline(r, 0, 30, 32, 10, 24, vga(0), 0.3f, 7);
  skyline(r, 50, 79, 32, 10, 24, vga(0), 0.3f, 8);
  // The street in perspective, wet, mirroring the lights.
  rect(r, 0, 32, 79, 32, vga(8));
  water(r, 33, 47, vga(1), 0.35f, 9);
  polygon(r, {{39.5f, 33}, {40.5f, 33}, {42, 47}, {38, 47}}, mix(vga(7), vga(14), 0.3f));  // the middle line
  for (int i = 0; i < 4; ++i) {
    int x = 20 - i * 5, base = 34 + i * 4, h = 10 + i * 3;
    street_lamp(r, &c, x, base, h);
    street_lamp(r, &c, 60 + i * 5, base, h);
  }
  title_logo(r, 1, credit.title, {15, 11, 11, 3, 3, 1, 1}, 15, 0);
  quantize_onto(r, c);
  rain(c, 0, 22, 420, 91);
  sign_bottom(c, 23, credit.artist, 11, 3);
  return c;
}

Canvas paint_oldtower(const PictureCredit& credit) {
  Canvas c(24);
  Raster r(24);
  int h = r.height();
  vertical_gradient(r, 0, h - 1, {vga(0), vga(1), vga(5), vga(4)});
  disc(r, 63, 25, 5, vga(15));
  sphere(r, 63, 25, 4, -0.3f, -0.3f, {vga(7), vga(15)});
  ground(r, float(h - 6), 4, ridge_hills, 71, h - 1, vga(0), vga(8), 0.3f);
  // The tower: brick courses shaded round, battlements, windows.
  int left = 28, right = 45, top = 20;
  for (int y = top; y < h - 4; ++y)
    for (int x = left; x <= right; ++x) {
      float u = float(x - left) / float(right - left);
      float shade = 0.25f + 0.75f * std::sin(u * 3.14159f) * (1 - u * 0.6f);
      bool joint = y % 3 == 0 || ((x + (y / 3) * 3) % 6 == 0);
      r.set(x, y, joint ? scale(vga(8), shade) : mix(vga(0), mix(vga(8), vga(7), shade), shade + 0.3f));
    }
  for (int x = left - 2; x <= right + 2; ++x)
    for (int y = top - 4; y < top; ++y)
      if (y >= top - 2 || (x - left) % 4 < 2) r.set(x, y, (x < 37) ? vga(7) : vga(8));
  for (int wy : {25, 33}) {
    rect(r, 35, wy, 37, wy + 3, vga(14));
    rect(r, 36, wy - 1, 36, wy - 1, vga(14));
  }
  rect(r, 34, h - 9, 38, h - 4, vga(0));  // the door
  // Bats.
  Rng rng(4);
  for (int i = 0; i < 6; ++i)
    sprite(r, rng.range(4, 74), rng.range(16, 32), {"0...0", ".000.", "..0.."});
  title_logo(r, 2, credit.title, {15, 12, 12, 4, 4, 4, 8}, 15, 0);
  quantize_onto(r, c);
  stars(c, 6, 10, 20, 44);
  sign_bottom(c, 23, credit.artist, 12, 4);
  return c;
}

Canvas paint_icepalac(const PictureCredit& credit) {
  Canvas c(24);
  Raster r(24);
  int h = r.height();
  vertical_gradient(r, 0, h - 1, {vga(0), vga(1), vga(1), vga(3)});
  // The aurora: waving bands of green and cyan.
  for (int x = 0; x < 80; ++x) {
    float centre = 15 + 5 * std::sin(float(x) * 0.09f) + 2 * std::sin(float(x) * 0.23f);
    for (int y = 0; y < h; ++y) {
      float d = std::fabs(float(y) - centre);
      if (d < 4) r.set(x, y, mix(r.get(x, y), d < 2 ? vga(10) : vga(2), 0.8f - d * 0.15f));
    }
  }
  // Spires: triangles on towers, lit from the left.
  struct Spire {
    float x, w, top;
  };
  for (Spire s : {Spire{40, 6, 14}, Spire{28, 4, 20}, Spire{52, 4, 20}, Spire{18, 3, 25}, Spire{62, 3, 25},
                  Spire{10, 2, 29}, Spire{70, 2, 29}}) {
    float base = float(h - 6);
    float tower_top = s.top + s.w * 2;
    for (int y = int(s.top); y < int(base); ++y)
      for (int x = int(s.x - s.w); x <= int(s.x + s.w); ++x) {
        float half = float(y) < tower_top ? s.w * (float(y) - s.top) / (tower_top - s.top) : s.w;
        if (std::fabs(float(x) - s.x) > half) continue;
        bool lit = float(x) <= s.x;
        Rgb ice = lit ? mix(vga(11), vga(15), (s.x - float(x)) / (s.w + 1)) : mix(vga(3), vga(9), 0.4f);
        if (int(float(y) - tower_top) % 4 == 2 && std::fabs(float(x) - s.x) < 1) ice = vga(14);
        r.set(x, y, ice);
      }
  }
  rect(r, 0, h - 6, 79, h - 1, vga(15));
  for (int x = 0; x < 80; ++x)
    for (int y = h - 6; y < h; ++y)
      r.set(x, y, mix(vga(15), vga(11), fbm(float(x) * 0.2f, float(y) * 0.5f, 81)));
  title_logo(r, 2, credit.title, {15, 15, 11, 11, 3, 3, 1}, 15, 1);
  quantize_onto(r, c);
  stars(c, 4, 9, 30, 82);
  sign_bottom(c, 23, credit.artist, 11, 3);
  return c;
}

Canvas paint_lasttrn(const PictureCredit& credit) {
  Canvas c(24);
  Raster r(24);
  vertical_gradient(r, 0, 47, {vga(1), vga(5), vga(12), vga(14)});
  disc(r, 20, 30, 6, vga(14));
  ground(r, 34, 8, ridge_hills, 91, 47, vga(0), vga(1), 0.2f);
  // The bridge: a deck on arches.
  rect(r, 0, 30, 79, 31, vga(0));
  for (int a = 0; a < 5; ++a) {
    float cx = 8 + float(a) * 16;
    for (int x = int(cx) - 8; x <= int(cx) + 8; ++x)
      for (int y = 32; y < 48; ++y) {
        float dx = float(x) - cx;
        if (float(y) < 32 + 0.12f * dx * dx || std::fabs(dx) > 6.5f) r.set(x, y, vga(0));
      }
  }
  // The train: engine and three coaches with lit windows.
  int x = 14;
  rect(r, x, 24, x + 12, 29, vga(8));
  rect(r, x + 9, 19, x + 12, 24, vga(8));
  rect(r, x + 2, 21, x + 3, 24, vga(8));  // chimney
  disc(r, x + 1, 18, 2.5f, vga(7));
  disc(r, x - 2, 15, 3.2f, mix(vga(7), vga(5), 0.4f));
  disc(r, x - 6, 12, 3.8f, mix(vga(8), vga(5), 0.5f));
  r.set(x + 13, 26, vga(15));
  for (int k = 0; k < 3; ++k) {
    int cx0 = x + 14 + k * 18;
    rect(r, cx0, 22, cx0 + 16, 29, vga(4));
    rect(r, cx0, 22, cx0 + 16, 22, vga(12));
    for (int wx = cx0 + 2; wx < cx0 + 15; wx += 3) rect(r, wx, 24, wx + 1, 26, vga(14));
  }
  for (int wx = 0; wx < 80; wx += 2) r.set(wx, 30, vga(8));  // the rails
  title_logo(r, 1, credit.title, {15, 14, 14, 12, 12, 4, 4}, 15, 0);
  quantize_onto(r, c);
  sign_bottom(c, 23, credit.artist, 14, 6);
  return c;
}

Canvas paint_ghostshp(const PictureCredit& credit) {
  Canvas c(24);
  Raster r(24);
  vertical_gradient(r, 0, 39, {vga(0), vga(0), vga(1), mix(vga(1), vga(3), 0.5f)});
  disc(r, 62, 12, 6, vga(15));
  disc(r, 62, 12, 5, mix(vga(15), vga(11), 0.3f));
  // The ship, pale and see-through: hull, masts, torn sails.
  Rgb pale = mix(vga(3), vga(11), 0.5f);
  polygon(r, {{14, 34}, {50, 34}, {46, 39}, {18, 39}}, mix(vga(3), vga(8), 0.5f));
  rect(r, 42, 30, 50, 34, mix(vga(3), vga(8), 0.5f));
  for (int m : {22, 32, 42}) rect(r, m, 15, m, 34, vga(8));
  // Sails billowing in a wind from the left, wider below, with a few tears.
  for (int m : {22, 32, 42})
    for (int s = 0; s < 2; ++s) {
      float top = 16 + float(s) * 8, bottom = top + 6;
      for (int y = int(top); y < int(bottom); ++y) {
        float v = (float(y) - top) / (bottom - top);
        float half = 4 + 2 * v - float(s == 0) ;
        float bulge = 2.0f * std::sin(v * 3.14159f);
        for (int x = int(float(m) - half + bulge); x <= int(float(m) + half + bulge); ++x) {
          float u = (float(x) - (float(m) - half + bulge)) / (2 * half);
          if (fbm(float(x) * 0.6f, float(y) * 0.6f, uint32_t(m + s)) > 0.7f) continue;
          r.set(x, y, mix(pale, vga(15), 0.2f + 0.6f * (1 - u)));
        }
      }
    }
  water(r, 40, 47, vga(1), 0.5f, 5);
  for (int y = 24; y < 48; ++y)  // fog
    for (int x = 0; x < 80; ++x) {
      float f = fbm(float(x) * 0.04f, float(y) * 0.2f, 99);
      if (f > 0.5f) r.set(x, y, mix(r.get(x, y), vga(8), (f - 0.5f) * 2));
    }
  title_logo(r, 1, credit.title, {15, 11, 11, 3, 3, 8, 8}, 15, 0);
  quantize_onto(r, c);
  stars(c, 0, 10, 30, 101);
  sign_bottom(c, 23, credit.artist, 11, 3);
  return c;
}

}  // namespace art
