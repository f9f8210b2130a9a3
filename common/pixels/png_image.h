// Indexed images as PNG (libpng): a 4-bit palette image of the 16 VGA
// colours, for the snapshot file and the kitty graphics payload.
#pragma once
#include <string>

#include "common/pixels/screen_raster.h"

namespace vga {

// Compression: fast (zlib level 1) for what goes to a terminal on every
// frame, zlib's default (level 6) for files kept.
enum class PngEffort { Fast, Small };

// Appends the PNG file's bytes to `out`; palette entry `transparent`
// (0..15, or -1 for none) is left see-through. False only when libpng fails.
bool encode_png(const IndexedImage& image, PngEffort effort, std::string* out, int transparent = -1);
// Writes the PNG to `path` (replacing it whole); false with errno on failure.
bool write_png_file(const IndexedImage& image, const char* path, std::string* error);

}  // namespace vga
