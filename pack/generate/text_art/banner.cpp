// The banner: night sky over hills at the top, an equaliser and a ringed
// planet either side of the framed menu area, the pack's logo at the foot.
#include "banner.h"

#include <cmath>

#include "block_font.h"
#include "paint.h"

namespace art {

namespace {
// The menu labels and the questions drawn over the banner lie in these
// cells (0-based, inclusive); nothing but the frame is drawn in them.
constexpr int kMenuTop = 6, kMenuBottom = 16, kMenuLeft = 21, kMenuRight = 62;

// Night sky over two ridges: the far one blue with a moonlit rim, the near
// one black.
void sky_and_hills(Raster& r) {
  vertical_gradient(r, 0, 11, {vga(0), vga(0), vga(1)});
  for (int x = 0; x < r.width(); ++x) {
    int far = int(2.0f + 6.0f * fbm(float(x) * 0.07f, 1.0f, 7));
    int near = int(8.0f + 3.0f * fbm(float(x) * 0.12f, 5.0f, 9));
    for (int y = far; y < 12; ++y) {
      float shade = fbm(float(x) * 0.2f, float(y) * 0.4f, 3);
      r.set(x, y, y == far ? vga(9) : mix(scale(vga(1), 0.5f), vga(1), shade));
    }
    for (int y = near; y < 12; ++y) r.set(x, y, vga(0));
  }
  disc(r, 66.5f, 2.6f, 2.4f, vga(15));  // a crescent moon over the ridge
  disc(r, 67.6f, 2.1f, 2.2f, vga(0));
}

void equaliser(Raster& r) {
  Rng rng(1994);
  for (int bar = 0; bar < 6; ++bar) {
    int height = rng.range(6, 16);
    int x = 2 + bar * 3;
    for (int i = 0; i < height; ++i) {
      int y = 2 * kMenuBottom + 1 - i;
      int colour = i < 8 ? 10 : i < 14 ? 14 : 12;
      if (i % 2 == 1) continue;  // a gap between the lights of a bar
      r.set_vga(x, y, colour);
      r.set_vga(x + 1, y, colour);
    }
  }
}

void ringed_planet(Raster& r) {
  float cx = 71.5f, cy = 22.5f;
  for (float t = 0; t < 6.283f; t += 0.02f) {  // back half of the ring
    float x = cx + 7.5f * std::cos(t), y = cy + 2.2f * std::sin(t) - 0.8f * std::cos(t);
    if (std::sin(t) < 0) r.set_vga(int(x), int(y), 6);
  }
  sphere(r, cx, cy, 5.2f, -0.6f, -0.5f, {vga(0), vga(5), vga(13), vga(15)});
  for (float t = 0; t < 6.283f; t += 0.02f) {  // front half
    float x = cx + 7.5f * std::cos(t), y = cy + 2.2f * std::sin(t) - 0.8f * std::cos(t);
    if (std::sin(t) >= 0) r.set_vga(int(x), int(y), 14);
  }
}
}  // namespace

Canvas paint_banner() {
  Canvas c(kBannerRows);
  Raster r(kBannerRows);
  sky_and_hills(r);
  equaliser(r);
  ringed_planet(r);

  LogoStyle logo;
  logo.sx = 1;
  logo.sy = 2;
  logo.gap = 2;
  logo.bold = true;
  logo.fill = vertical_fill({15, 11, 11, 3, 3, 1, 1}, 15);
  logo.shadow = true;
  logo.shadow_colour = vga(8);
  logo.shadow_dx = 1;
  logo.shadow_dy = 0;
  draw_logo_centered(r, 2 * (kMenuBottom + 1), "DRAV PACK", logo);
  quantize_onto(r, c);

  stars(c, 0, 3, 40, 42);
  c.blank(kMenuLeft, kMenuTop, kMenuRight, kMenuBottom);
  c.frame(kMenuLeft, kMenuTop, kMenuRight, kMenuBottom, 1, 1, 0);
  c.put(kMenuLeft, kMenuTop, 201, 9, 0);
  c.put(kMenuRight, kMenuBottom, 188, 9, 0);
  c.text(kMenuLeft + 3, kMenuTop, "\xb5 ansi \xfa gif \xfa mod \xfa s3m \xc6", 3, 0);
  c.text(kMenuLeft + 3, kMenuTop, "\xb5", 9, 0);
  c.text(kMenuRight - 16, kMenuBottom, "\xb5 krillex/drav \xc6", 8, 0);
  c.text(kMenuRight - 14, kMenuBottom, "krillex", 7, 0);
  c.text(2, 6, "the art pack", 7, 0);
  c.text(3, 7, "of the year", 8, 0);
  c.text(66, 14, "ISSUE 01", 11, 0);
  c.text(66, 15, "1994", 3, 0);
  return c;
}

}  // namespace art
