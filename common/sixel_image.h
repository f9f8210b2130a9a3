// Indexed images as DEC sixel graphics: one colour register per VGA colour
// used, bands of six pixel rows, runs compressed. Register values are in
// percent, as sixel has them (so a decoder may be a unit off the VGA value).
#pragma once
#include <string>

#include "screen_raster.h"

namespace vga {

// Appends the DCS ... ST sequence that draws `image` at the cursor, after
// `pad_x` transparent columns and `pad_y` transparent rows (an image placed
// from the screen's corner, in sixel display mode). Pixels a band has
// beyond the image are left transparent.
void encode_sixel(const IndexedImage& image, std::string* out, int pad_x = 0, int pad_y = 0);

}  // namespace vga
