// Things and effects: an aquarium, deep space, a firestorm, a crystal
// cave, a lava lamp, a garden of pixel flowers.
#include <algorithm>
#include <cmath>
#include <string>

#include "pictures_list.h"
#include "scene_kit.h"

namespace art {

Canvas paint_aquarium(const PictureCredit& credit) {
  Canvas c(24);
  Raster r(24);
  vertical_gradient(r, 0, 47, {vga(3), vga(1), vga(1), vga(0)});
  for (int y = 0; y < 40; ++y)  // light from the surface
    for (int x = 0; x < 80; ++x) {
      float beam = std::sin(float(x) * 0.25f + float(y) * 0.08f) * std::sin(float(x) * 0.11f);
      if (beam > 0.6f) r.set(x, y, mix(r.get(x, y), vga(11), (beam - 0.6f) * (1 - float(y) / 40)));
    }
  ground(r, 44, 3, ridge_hills, 5, 47, vga(6), vga(14), 0.4f);
  Rng rng(6);
  for (int p = 0; p < 7; ++p) {  // weed
    float x = float(rng.range(2, 77)), h = float(rng.range(10, 24));
    for (int y = 0; y < int(h); ++y) {
      float sway = std::sin(float(y) * 0.5f + float(p)) * 1.5f;
      r.set(int(x + sway), 45 - y, p % 2 ? vga(2) : vga(10));
    }
  }
  // Fish: a body of two colours, a tail, an eye.
  struct Fish {
    int x, y;
    char body, fin;
    bool left;
  };
  for (Fish f : {Fish{14, 14, 'e', 'c', false}, Fish{48, 22, 'c', '4', true}, Fish{62, 10, 'd', '5', true},
                 Fish{28, 30, 'b', '3', false}}) {
    std::string b(1, f.body), n(1, f.fin);
    std::string rows[5] = {"...." + n + n + ".....", ".." + b + b + b + b + b + b + "." + n,
                           "." + b + "0" + b + b + b + b + b + n + n, ".." + b + b + b + b + b + b + "." + n,
                           "...." + n + n + "....."};
    sprite(r, f.x, f.y, {rows[0].c_str(), rows[1].c_str(), rows[2].c_str(), rows[3].c_str(), rows[4].c_str()},
           f.left);
  }
  title_logo(r, 1, credit.title, {15, 11, 11, 3, 3, 1, 1}, 15, 0);
  quantize_onto(r, c);
  for (int i = 0; i < 22; ++i) {  // bubbles
    int x = rng.range(3, 76), y = rng.range(5, 20);
    if (c.at(x, y).bg <= 3) c.put(x, y, i % 3 ? 'o' : cp::kDot, 11);
  }
  sign_bottom(c, 23, credit.artist, 11, 3);
  return c;
}

Canvas paint_deepspce(const PictureCredit& credit) {
  Canvas c(24);
  Raster r(24);
  for (int y = 0; y < 48; ++y)  // a nebula
    for (int x = 0; x < 80; ++x) {
      float n = fbm(float(x) * 0.05f, float(y) * 0.09f, 70, 5);
      float band = std::exp(-std::pow((float(y) - 30 + float(x) * 0.3f) / 10, 2));
      float v = std::clamp((n - 0.35f) * 2.2f * band, 0.0f, 1.0f);
      Rgb stops[] = {vga(0), vga(1), vga(5), vga(13)};
      r.set(x, y, gradient(stops, 4, v));
    }
  sphere(r, 20, 30, 13, -0.6f, -0.5f, {vga(0), vga(4), vga(6), vga(14)});
  for (int y = 17; y < 44; ++y)  // bands on the planet
    for (int x = 7; x < 34; ++x) {
      float dx = float(x) + 0.5f - 20, dy = float(y) + 0.5f - 30;
      if (dx * dx + dy * dy > 169) continue;
      if (int(float(y) + std::sin(float(x) * 0.3f)) % 5 == 0) r.set(x, y, scale(r.get(x, y), 0.7f));
    }
  sphere(r, 62, 14, 4, -0.7f, -0.4f, {vga(0), vga(8), vga(7), vga(15)});
  title_logo(r, 1, credit.title, {15, 13, 13, 5, 5, 1, 1}, 15, 0);
  quantize_onto(r, c);
  stars(c, 0, 22, 110, 71);
  sign_bottom(c, 23, credit.artist, 13, 5);
  return c;
}

Canvas paint_firestrm(const PictureCredit& credit) {
  Canvas c(24);
  Raster r(24);
  // A fire simulation run for a while, seeded along the bottom.
  int w = 80, h = 48;
  std::vector<float> heat(size_t(w) * (h + 1), 0);
  Rng rng(13);
  for (int step = 0; step < 90; ++step) {
    for (int x = 0; x < w; ++x) heat[size_t(h) * w + x] = rng.uniform() < 0.6f ? 1.0f : 0.2f;
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        float sum = heat[size_t(y + 1) * w + std::max(0, x - 1)] + heat[size_t(y + 1) * w + x] +
                    heat[size_t(y + 1) * w + std::min(w - 1, x + 1)] + heat[size_t(std::min(h, y + 2)) * w + x];
        heat[size_t(y) * w + x] = std::max(0.0f, sum / 4 - 0.012f - 0.01f * rng.uniform());
      }
  }
  Rgb stops[] = {vga(0), vga(4), vga(12), vga(14), vga(15)};
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) r.set(x, y, gradient(stops, 5, heat[size_t(y) * w + x] * 1.2f));
  // The town that burns, black against the flames.
  Rng town(14);
  for (int x = 0; x < w;) {
    int bw = town.range(3, 7), bh = town.range(3, 10);
    rect(r, x, h - bh, x + bw - 1, h - 1, vga(0));
    if (town.range(0, 2) == 0) polygon(r, {{float(x), float(h - bh)}, {float(x) + float(bw) / 2, float(h - bh - 4)}, {float(x + bw), float(h - bh)}}, vga(0));
    x += bw + town.range(0, 2);
  }
  title_logo(r, 1, credit.title, {15, 15, 14, 14, 12, 12, 4}, 15, 0);
  quantize_onto(r, c);
  sign_bottom(c, 23, credit.artist, 14, 12);
  return c;
}

Canvas paint_crystal(const PictureCredit& credit) {
  Canvas c(24);
  Raster r(24);
  for (int y = 0; y < 48; ++y)  // the cave: dark rock around a round opening
    for (int x = 0; x < 80; ++x) {
      float n = fbm(float(x) * 0.1f, float(y) * 0.15f, 110);
      float d = std::hypot((float(x) - 40) / 2.0f, float(y) - 26) / 20;
      Rgb rock = mix(vga(0), vga(8), n * std::clamp(d, 0.0f, 1.0f));
      Rgb inside = mix(vga(1), vga(5), n);
      r.set(x, y, d < 1 ? mix(inside, rock, d * d) : rock);
    }
  Rng rng(111);
  for (int i = 0; i < 14; ++i) {  // crystals: tall, pointed, lit on one face
    float x = float(rng.range(4, 75)), base = float(rng.range(40, 47)), hgt = float(rng.range(8, 22));
    float half = float(rng.range(2, 4));
    float lean = float(rng.range(-3, 3));
    int colour = rng.range(0, 2);
    Rgb lit = colour == 0 ? vga(13) : colour == 1 ? vga(11) : vga(9);
    Rgb dark = colour == 0 ? vga(5) : colour == 1 ? vga(3) : vga(1);
    polygon(r, {{x - half, base}, {x + lean - half * 0.6f, base - hgt * 0.8f}, {x + lean, base - hgt}, {x, base}}, lit);
    polygon(r, {{x, base}, {x + lean, base - hgt}, {x + lean + half * 0.6f, base - hgt * 0.8f}, {x + half, base}}, dark);
    line(r, x + lean, base - hgt, x + lean - half * 0.5f, base - hgt * 0.85f, vga(15));
  }
  title_logo(r, 1, credit.title, {15, 13, 13, 5, 5, 1, 1}, 15, 0);
  quantize_onto(r, c);
  for (int i = 0; i < 20; ++i) {  // glints
    int x = rng.range(2, 77), y = rng.range(8, 22);
    if (c.at(x, y).fg >= 9 || c.at(x, y).bg >= 1) c.put(x, y, i % 2 ? '+' : cp::kDot, 15);
  }
  sign_bottom(c, 23, credit.artist, 13, 5);
  return c;
}

Canvas paint_lavalamp(const PictureCredit& credit) {
  Canvas c(24);
  Raster r(24);
  vertical_gradient(r, 0, 47, {vga(0), vga(1), vga(0)});
  // The glass: a tapering body between a cap and a foot.
  auto half_width = [](float y) { return 7 + (y - 8) * 0.22f - std::max(0.0f, y - 34) * 0.55f; };
  for (int y = 8; y < 42; ++y)
    for (int x = 0; x < 80; ++x) {
      float dx = float(x) + 0.5f - 40, hw = half_width(float(y));
      if (std::fabs(dx) > hw) continue;
      // Blobs of wax: a metaball field.
      float field = 0;
      struct Blob {
        float x, y, r;
      };
      for (Blob b : {Blob{-2, 14, 3}, Blob{3, 22, 4}, Blob{-3, 30, 3.5f}, Blob{1, 38, 5}, Blob{4, 11, 2}})
        field += b.r * b.r / ((dx - b.x) * (dx - b.x) + (float(y) - b.y) * (float(y) - b.y) * 1.2f + 0.5f);
      float edge = std::fabs(dx) / hw;
      Rgb liquid = mix(vga(5), vga(1), edge);
      Rgb wax = mix(vga(14), vga(12), std::clamp(2 - field, 0.0f, 1.0f));
      Rgb v = field > 1 ? wax : liquid;
      if (edge > 0.85f) v = mix(v, vga(8), 0.5f);
      if (dx < -hw * 0.6f && dx > -hw * 0.8f) v = mix(v, vga(15), 0.35f);  // the glass shines
      r.set(x, y, v);
    }
  polygon(r, {{34, 8}, {46, 8}, {44, 3}, {36, 3}}, vga(7));
  rect(r, 36, 3, 44, 3, vga(15));
  polygon(r, {{32, 42}, {48, 42}, {52, 47}, {28, 47}}, vga(7));
  rect(r, 32, 42, 48, 42, vga(15));
  LogoStyle s = title_style({15, 14, 14, 12, 12, 4, 4}, 15, 0, true);
  draw_logo(r, 2, 10, "LAVA", s);
  draw_logo(r, 52, 10, "LAMP", s);
  quantize_onto(r, c);
  sign_bottom(c, 23, credit.artist, 12, 4);
  return c;
}

Canvas paint_pixelgdn(const PictureCredit& credit) {
  Canvas c(24);
  Raster r(24);
  vertical_gradient(r, 0, 30, {vga(9), vga(11), vga(15)});
  ground(r, 30, 3, ridge_hills, 120, 47, vga(2), vga(10), 0.3f);
  // Clouds.
  for (auto [cx, cy] : {std::pair{16.0f, 10.0f}, std::pair{60.0f, 14.0f}})
    for (float d : {-5.0f, 0.0f, 5.0f}) disc(r, cx + d, cy - (d == 0 ? 2 : 0), 4, vga(15));
  // Flowers: a stem, leaves and a head of petals.
  Rng rng(121);
  for (int i = 0; i < 11; ++i) {
    int x = 4 + i * 7 + rng.range(-1, 1), base = 46 - rng.range(0, 3), h = rng.range(7, 14);
    rect(r, x, base - h, x, base, vga(2));
    r.set(x - 1, base - h / 2, vga(10));
    r.set(x + 1, base - h / 2 + 1, vga(10));
    int petal = rng.range(0, 3);
    int colours[4] = {12, 13, 14, 9};
    sprite(r, x - 2, base - h - 4, {".ccc.", "cc6cc", "c666c", "cc6cc", ".ccc."});
    for (int dy = 0; dy < 5; ++dy)
      for (int dx = 0; dx < 5; ++dx) {
        int px = x - 2 + dx, py = base - h - 4 + dy;
        if (r.is_set(px, py) && r.get(px, py).r == vga(12).r && r.get(px, py).g == vga(12).g)
          r.set_vga(px, py, colours[petal]);
      }
  }
  sprite(r, 64, 4, {".ee.", "eeee", "eeee", ".ee."});  // the sun
  title_logo(r, 1, credit.title, {15, 10, 10, 2, 2, 2, 0}, 15, 0);
  quantize_onto(r, c);
  sign_bottom(c, 23, credit.artist, 10, 2);
  return c;
}

}  // namespace art
