// Logos and portraits: the group's logo, an iron skull, a neon dragon, a
// cybernetic eye, a chrome logo and the group's roster.
#include <algorithm>
#include <cmath>
#include <string>

#include "content.h"
#include "pictures_list.h"
#include "scene_kit.h"

namespace art {

namespace {
void rays(Raster& r, float cx, float cy, Rgb a, Rgb b, int count) {
  for (int y = 0; y < r.height(); ++y)
    for (int x = 0; x < r.width(); ++x) {
      float angle = std::atan2(float(y) - cy, (float(x) - cx) / 2);
      float t = std::fmod(angle / 6.2832f * float(count) + 10, 1.0f);
      float d = std::hypot((float(x) - cx) / 2, float(y) - cy) / 40;
      r.set(x, y, mix(t < 0.5f ? a : b, vga(0), std::clamp(1 - d, 0.0f, 1.0f) * 0.7f));
    }
}

// Copies what `light` holds onto `r`, with the pixels next to it lit dimly
// in the darker half of each colour: a neon glow.
void glow(const Raster& light, Raster& r, int x0, int y0, int x1, int y1) {
  for (int y = y0; y <= y1; ++y)
    for (int x = x0; x <= x1; ++x) {
      if (light.is_set(x, y)) {
        r.set(x, y, light.get(x, y));
        continue;
      }
      for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx)
          if (light.is_set(x + dx, y + dy)) {
            r.set(x, y, scale(light.get(x + dx, y + dy), 0.45f));
            dy = dx = 2;
          }
    }
}
}  // namespace

Canvas paint_dravlogo(const PictureCredit& credit) {
  Canvas c(24);
  Raster r(24);
  rays(r, 40, 20, vga(1), mix(vga(1), vga(5), 0.5f), 18);
  LogoStyle big;
  big.sx = 2;
  big.sy = 4;
  big.gap = 1;
  big.bold = true;
  big.slant = 4;
  big.fill = [](const LogoPixel& p) {
    if (p.top_edge) return vga(15);
    if (p.left_edge) return vga(11);
    Rgb stops[] = {vga(15), vga(11), vga(3), vga(9), vga(1)};
    return gradient(stops, 5, p.v);
  };
  big.shadow = true;
  big.shadow_colour = vga(0);
  big.shadow_dx = 2;
  big.shadow_dy = 2;
  draw_logo_centered(r, 2, "DRAV", big);
  LogoStyle small = title_style({15, 14, 14, 6, 6, 6, 6}, 15, 0, false);
  draw_logo_centered(r, 31, "THE ART PACK", small);
  quantize_onto(r, c);
  c.blank(0, 23, 40, 23);
  c.text(2, 23, "\xfa\xf9 ansi \xfa gif \xfa music \xfa issue one \xf9\xfa", 7, 0);
  sign_bottom(c, 23, credit.artist, 11, 3);
  return c;
}

Canvas paint_ironskul(const PictureCredit& credit) {
  Canvas c(24);
  Raster r(24);
  int h = r.height();
  vertical_gradient(r, 0, h - 1, {vga(0), vga(4), vga(0)});
  float cx = 40, cy = 26;
  auto shade = [&](float nx, float ny) {
    float light = std::clamp(-0.6f * nx - 0.6f * ny + 0.5f, 0.0f, 1.0f);
    Rgb stops[] = {vga(0), vga(8), vga(7), vga(15)};
    return gradient(stops, 4, 0.15f + light * 0.85f);
  };
  for (int y = 12; y < h; ++y)
    for (int x = 10; x < 70; ++x) {
      float dx = (float(x) - cx) / 18, dy = (float(y) - cy) / 14;
      bool cranium = dx * dx + dy * dy < 1 && y < 36;
      bool jaw = std::fabs(float(x) - cx) < 11 - std::max(0.0f, float(y) - 42) && y >= 34;
      if (!cranium && !jaw) continue;
      r.set(x, y, shade(dx, dy));
    }
  for (float side : {-1.0f, 1.0f}) {  // eye sockets with a red glow
    float ex = cx + side * 8, ey = 29;
    for (int y = 24; y < 35; ++y)
      for (int x = int(ex) - 7; x <= int(ex) + 7; ++x) {
        float dx = (float(x) - ex) / 6, dy = (float(y) - ey) / 4.5f;
        if (dx * dx + dy * dy < 1) r.set(x, y, dx * dx + dy * dy < 0.12f ? vga(12) : vga(0));
      }
  }
  polygon(r, {{cx, 34}, {cx - 3, 40}, {cx + 3, 40}}, vga(0));  // the nose
  for (int x = int(cx) - 9; x <= int(cx) + 9; ++x)  // teeth
    for (int y = 42; y < 47; ++y)
      if ((x - int(cx)) % 3 == 0 || y == 44) r.set(x, y, vga(0));
  for (int bolt = 0; bolt < 6; ++bolt) {  // the iron plate's bolts
    float a = 3.6f + float(bolt) * 0.45f;
    disc(r, cx + std::cos(a) * 16, cy + std::sin(a) * 12.5f, 1.0f, vga(6));
  }
  title_logo(r, 1, credit.title, {15, 7, 7, 8, 8, 4, 4}, 15, 0);
  quantize_onto(r, c);
  sign_bottom(c, 23, credit.artist, 7, 4);
  return c;
}

Canvas paint_neondrgn(const PictureCredit& credit) {
  Canvas c(24);
  Raster r(24);
  // The dragon's body: a thick wave of scales from the left edge to the head.
  for (int x = 0; x < 62; ++x) {
    float cy = 32 + 7 * std::sin(float(x) * 0.16f);
    float thick = 2.5f + 2.5f * float(x) / 62;
    for (int y = int(cy - thick); y <= int(cy + thick); ++y) {
      bool scale_row = (x + y) % 4 == 0;
      r.set(x, y, scale_row ? vga(10) : (float(y) < cy ? vga(2) : mix(vga(0), vga(2), 0.5f)));
    }
    if (x % 6 == 0) polygon(r, {{float(x), cy - thick}, {float(x) + 2, cy - thick - 3}, {float(x) + 4, cy - thick}}, vga(13));
  }
  float hy = 32 + 7 * std::sin(62 * 0.16f);
  polygon(r, {{60, hy - 6}, {76, hy - 1}, {76, hy + 2}, {60, hy + 6}}, vga(2));
  polygon(r, {{62, hy - 6}, {58, hy - 13}, {66, hy - 5}}, vga(13));
  polygon(r, {{66, hy - 5}, {64, hy - 12}, {70, hy - 4}}, vga(13));
  r.set_vga(68, int(hy) - 2, 14);
  r.set_vga(69, int(hy) - 2, 12);
  for (int i = 0; i < 5; ++i) r.set_vga(77 + i % 2, int(hy) + i - 2, 12);  // fire breath
  // The neon title: thin tubes of light with a dim glow round them.
  Raster tubes(24);
  LogoStyle neon = title_style({13}, -1, -1, false);
  neon.fill = [](const LogoPixel& p) { return p.u < 0.4f ? vga(13) : vga(11); };
  draw_logo_centered(tubes, 2, credit.title, neon);
  glow(tubes, r, 0, 0, 79, 18);
  quantize_onto(r, c);
  sign_bottom(c, 23, credit.artist, 13, 5);
  return c;
}

Canvas paint_cybereye(const PictureCredit& credit) {
  Canvas c(24);
  Raster r(24);
  float cx = 40, cy = 28;
  for (int y = 12; y < 46; ++y)
    for (int x = 8; x < 72; ++x) {
      float dx = (float(x) - cx) / 30, dy = (float(y) - cy) / 14;
      float lid = dx * dx + dy * dy * (1 + 0.6f * dx * dx);
      if (lid > 1) continue;
      float d = std::hypot(float(x) - cx, (float(y) - cy) * 1.1f);
      Rgb v;
      if (d < 3.5f) v = vga(0);
      else if (d < 11) {
        float angle = std::atan2(float(y) - cy, float(x) - cx);
        float streak = 0.5f + 0.5f * std::sin(angle * 14);
        Rgb stops[] = {vga(1), vga(9), vga(3), vga(11)};
        v = gradient(stops, 4, (d - 3.5f) / 7.5f * 0.7f + streak * 0.3f);
      } else {
        v = mix(vga(15), vga(8), std::clamp(lid * 1.2f - 0.2f, 0.0f, 1.0f));
        if (std::fabs(std::sin(float(x) * 0.7f + float(y))) < 0.05f) v = vga(4);  // veins
      }
      r.set(x, y, v);
    }
  disc(r, cx - 4, cy - 3, 1.5f, vga(15));
  title_logo(r, 1, credit.title, {15, 11, 11, 3, 3, 1, 1}, 15, 0);
  quantize_onto(r, c);
  // Circuit traces round the eye, cell by cell.
  Rng rng(131);
  for (int t = 0; t < 14; ++t) {
    int y = rng.range(8, 22), x = rng.range(0, 1) ? rng.range(0, 8) : rng.range(71, 79);
    int dir = x < 40 ? 1 : -1;
    for (int i = 0; i < rng.range(3, 8) && c.inside(x, y); ++i, x += dir)
      if (c.at(x, y).ch == ' ' && c.at(x, y).bg == 0) c.put(x, y, 196, 3, 0);
    if (c.inside(x, y) && c.at(x, y).bg == 0) c.put(x, y, cp::kSquare, 11, 0);
  }
  sign_bottom(c, 23, credit.artist, 11, 3);
  return c;
}

Canvas paint_chrome(const PictureCredit& credit) {
  Canvas c(24);
  Raster r(24);
  vertical_gradient(r, 0, 47, {vga(0), vga(0), vga(1), vga(0)});
  LogoStyle big;
  big.sx = 2;
  big.sy = 4;
  big.gap = 1;
  big.fill = [](const LogoPixel& p) {
    if (p.top_edge) return vga(15);
    // Sky above the horizon line, ground below it, as chrome mirrors them.
    if (p.v < 0.5f) {
      Rgb sky[] = {vga(15), vga(11), vga(9), vga(1)};
      return gradient(sky, 4, p.v * 2);
    }
    Rgb land[] = {vga(6), vga(14), vga(15)};
    return gradient(land, 3, (p.v - 0.5f) * 2);
  };
  big.shadow = true;
  big.shadow_colour = vga(8);
  big.shadow_dx = 1;
  big.shadow_dy = 1;
  draw_logo_centered(r, 3, "CHROME", big);
  // Its reflection on the floor, dimmed and squashed.
  for (int y = 33; y < 46; ++y)
    for (int x = 0; x < 80; ++x) {
      int src = 3 + (46 - y) * 2;
      if (r.is_set(x, src) && r.get(x, src).b + r.get(x, src).g > 200 && (y % 2 == 0))
        r.set(x, y, mix(vga(0), vga(9), 0.6f * float(y - 33) / 13));
    }
  quantize_onto(r, c);
  c.text_centered(17, "\xc4\xc4\xc4\xc4\xc4\xc4\xc4\xc4  l o g o  \xc4\xc4\xc4\xc4\xc4\xc4\xc4\xc4", 8, 0);
  c.text_centered(17, "l o g o", 7, 0);
  sign_bottom(c, 23, credit.artist, 7, 8);
  return c;
}

Canvas paint_roster(const PictureCredit& credit) {
  Canvas c(24);
  Raster r(24);
  title_logo(r, 1, credit.title, {15, 14, 14, 12, 12, 4, 4}, 15, 8);
  quantize_onto(r, c);
  struct Member {
    const char* handle;
    const char* role;
    const char* from;
  };
  const Member members[] = {
      {"Krillex", "ansi, logos, music", "founder"},    {"Vector Jay", "ansi, gif, music", "since 1993"},
      {"Halcyon", "ansi, gif", "since 1993"},          {"Moloch", "ansi, music, roster", "since 1994"},
      {"Tallow", "ansi, gif, application form", "since 1994"},
  };
  // One frame holds the members, a line each.
  int y = 8;
  c.frame(8, y, 71, y + 6, 0, 8, 0);
  c.put(8, y, 218, 7, 0);
  c.put(71, y + 6, 217, 7, 0);
  for (const Member& m : members) {
    ++y;
    c.text(11, y, m.handle, 15, 0);
    c.text(25, y, m.role, 7, 0);
    c.text(69 - int(std::string(m.from).size()), y, m.from, 3, 0);
  }
  y += 3;
  c.text_centered(y, "\xc4\xc4\xb4 distribution boards \xc3\xc4\xc4", 12, 0);
  y += 2;
  for (int i = 0; i < pack_content::kUploadBoardCount; ++i, ++y) {
    const auto& b = pack_content::kUploadBoards[i];
    std::string line = std::string(b.name) + std::string(30 - std::min<size_t>(30, b.name.size()), ' ') +
                       std::string(b.phone);
    c.text(19, y, line, i % 2 ? 7 : 15, 0);
  }
  y += 1;
  c.text_centered(y, "new members are welcome: apply with the form of this pack", 8, 0);
  sign_bottom(c, 23, credit.artist, 14, 6);
  return c;
}

}  // namespace art
