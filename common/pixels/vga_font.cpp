// PSF1: a 4-byte header (0x36 0x04, mode, bytes per glyph), then the glyphs,
// then an optional Unicode table that the console does not need (its cells
// hold code page 437 bytes, the font's own order).
#include "common/pixels/vga_font.h"

#include <zlib.h>

#include <cerrno>
#include <cstring>

#ifndef PACK_CONSOLE_FONT
#error "PACK_CONSOLE_FONT (the path of the VGA 8x16 PSF font) must be defined by the build"
#endif

namespace vga {
namespace {

constexpr unsigned char kPsf1Magic[2] = {0x36, 0x04};

Font g_font;
bool g_tried = false;
bool g_loaded = false;
std::string g_error;

}  // namespace

bool load_psf(const char* path, Font* out, std::string* error) {
  auto fail = [&](const char* why) {
    if (error) *error = std::string(path) + ": " + why;
    return false;
  };
  gzFile f = gzopen(path, "rb");  // reads plain files as they are
  if (!f) return fail(std::strerror(errno ? errno : ENOENT));
  unsigned char header[4];
  int n = gzread(f, header, sizeof header);
  if (n != 4 || header[0] != kPsf1Magic[0] || header[1] != kPsf1Magic[1]) {
    gzclose(f);
    return fail("not a PSF1 font");
  }
  const int height = header[3];
  if (height < 1 || height > kMaxFontHeight) {
    gzclose(f);
    return fail("glyph height out of range");
  }
  // A 512-glyph font (mode bit 0) keeps code page 437 in its first 256.
  unsigned char glyphs[256 * kMaxFontHeight];
  const int want = 256 * height;
  n = gzread(f, glyphs, static_cast<unsigned>(want));
  gzclose(f);
  if (n != want) return fail("shorter than its 256 glyphs");
  out->height = height;
  for (int g = 0; g < 256; ++g) {
    std::memset(out->glyphs[g], 0, sizeof out->glyphs[g]);
    std::memcpy(out->glyphs[g], glyphs + g * height, static_cast<std::size_t>(height));
  }
  return true;
}

const char* console_font_path() { return PACK_CONSOLE_FONT; }

const Font* console_font(std::string* error) {
  if (!g_tried) {
    g_tried = true;
    g_loaded = load_psf(PACK_CONSOLE_FONT, &g_font, &g_error);
  }
  if (!g_loaded && error) *error = g_error;
  return g_loaded ? &g_font : nullptr;
}

}  // namespace vga
