// Indexed images as DEC sixel graphics: one colour register per VGA colour
// used, bands of six pixel rows, runs compressed. Register values are in
// percent, as sixel has them (so a decoder may be a unit off the VGA value).
#pragma once
#include <string>

#include "common/pixels/screen_raster.h"

namespace vga {

// A pixel of this value is left as the terminal shows it.
constexpr uint8_t kUnsetPixel = 0xFF;

// Appends the DCS ... ST sequence that draws `image` at the cursor. Pixels
// a band has beyond the image's height are left transparent.
void encode_sixel(const IndexedImage& image, std::string* out);
// The same for an image that starts `x` pixels right of and `y` below the
// point where the terminal starts it (its top-left corner in sixel display
// mode): the area above and left of it is left as it is, as are its
// kUnsetPixel pixels.
void encode_sixel_at(const IndexedImage& image, int x, int y, std::string* out);

}  // namespace vga
