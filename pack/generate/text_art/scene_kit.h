// Pieces that many pictures are composed of: a title logo, skies, ridges,
// water that mirrors what is above it, rain, and the artist's signature
// line. Painters combine them with their own drawing.
#pragma once
#include <string_view>

#include "block_font.h"
#include "paint.h"
#include "pictures.h"

namespace art {

// Logo looks used for titles.
LogoStyle title_style(std::initializer_list<int> stops, int highlight, int shadow, bool bold);
// A title logo centred at raster row y; long titles are written thin.
void title_logo(Raster& r, int y, std::string_view text, std::initializer_list<int> stops, int highlight = 15,
                int shadow = 8);

// A ridge line: for each column the raster row of the ground's top.
using Ridge = float (*)(float x, uint32_t seed);
float ridge_hills(float x, uint32_t seed);
float ridge_peaks(float x, uint32_t seed);
// Fills from the ridge at `base` - `height` * ridge(x) down to y_end with a
// colour shaded by noise between `dark` and `light`.
void ground(Raster& r, float base, float height, Ridge ridge, uint32_t seed, int y_end, Rgb dark, Rgb light,
            float texture = 0.1f);
// Rows y0..y1 mirror the rows above y0, darkened and rippled.
void water(Raster& r, int y0, int y1, Rgb tint, float darkness, uint32_t seed);
// Slanted rain strokes on cells that are dark enough.
void rain(Canvas& c, int y0, int y1, int count, uint32_t seed);
// A dark line with the artist's signature at the bottom right of row y.
void sign_bottom(Canvas& c, int y, std::string_view artist, int colour1 = 7, int colour2 = 8);

}  // namespace art
