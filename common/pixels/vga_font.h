// The VGA 8x16 text font, read from a PSF1 file (gzip-compressed or not):
// 256 glyphs in code page 437 order, one byte per scan line, the leftmost
// pixel in the high bit. The console's pixel screen and its snapshots draw
// with it; the font of the build is console-data's default8x16.
#pragma once
#include <cstdint>
#include <string>

namespace vga {

constexpr int kFontWidth = 8;
constexpr int kMaxFontHeight = 32;

struct Font {
  int height = 0;                         // scan lines per glyph
  uint8_t glyphs[256][kMaxFontHeight] = {};
};

// Reads a PSF1 font. On failure gives false and a message naming the file.
bool load_psf(const char* path, Font* out, std::string* error);

// The font this build was made with (its path found at configure time),
// read on first use. Null when it cannot be read; `error` then says why.
const Font* console_font(std::string* error = nullptr);
const char* console_font_path();

}  // namespace vga
