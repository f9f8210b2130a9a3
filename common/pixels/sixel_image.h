// Indexed images as DEC sixel graphics: one colour register per VGA colour
// used, bands of six pixel rows, runs compressed. Register values are in
// percent, as sixel has them (so a decoder may be a unit off the VGA value).
#pragma once
#include <string>

#include "common/pixels/screen_raster.h"

namespace vga {

// Appends the DCS ... ST sequence that draws `image` at the cursor. Pixels
// a band has beyond the image's height are left transparent.
void encode_sixel(const IndexedImage& image, std::string* out);

}  // namespace vga
