// libpng writes through a callback into a string; errors come back by
// longjmp, so nothing with a destructor lives between setjmp and the end.
#include "common/pixels/png_image.h"

#include <fcntl.h>
#include <png.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

#include "common/screen/vga_palette.h"

namespace vga {
namespace {

void append_bytes(png_structp png, png_bytep data, png_size_t length) {
  static_cast<std::string*>(png_get_io_ptr(png))->append(reinterpret_cast<const char*>(data), length);
}

void no_flush(png_structp) {}

bool write_rows(png_structp png, png_infop info, const IndexedImage& image, PngEffort effort, int transparent,
                std::vector<png_bytep>& rows) {
  if (setjmp(png_jmpbuf(png))) return false;
  png_set_IHDR(png, info, static_cast<png_uint_32>(image.width), static_cast<png_uint_32>(image.height), 4,
               PNG_COLOR_TYPE_PALETTE, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_color palette[16];
  for (int i = 0; i < 16; ++i) palette[i] = {kPalette[i][0], kPalette[i][1], kPalette[i][2]};
  png_set_PLTE(png, info, palette, 16);
  png_byte alpha[16];
  if (transparent >= 0 && transparent < 16) {
    for (int i = 0; i < 16; ++i) alpha[i] = i == transparent ? 0 : 255;
    png_set_tRNS(png, info, alpha, transparent + 1, nullptr);
  }
  png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_NONE);  // palette images gain nothing from filters
  // Not level 9 for kept files: it takes a few times as long for about a
  // tenth fewer bytes.
  png_set_compression_level(png, effort == PngEffort::Fast ? 1 : 6);
  png_write_info(png, info);
  png_write_image(png, rows.data());
  png_write_end(png, info);
  return true;
}

}  // namespace

bool encode_png(const IndexedImage& image, PngEffort effort, std::string* out, int transparent) {
  if (image.width <= 0 || image.height <= 0) return false;
  // Two pixels a byte, the left one in the high nibble.
  const std::size_t stride = static_cast<std::size_t>(image.width + 1) / 2;
  std::vector<uint8_t> packed(stride * image.height, 0);
  for (int y = 0; y < image.height; ++y) {
    const uint8_t* src = &image.pixels[static_cast<std::size_t>(y) * image.width];
    uint8_t* dst = &packed[y * stride];
    for (int x = 0; x < image.width; ++x) dst[x / 2] |= static_cast<uint8_t>((src[x] & 0x0F) << (x % 2 ? 0 : 4));
  }
  std::vector<png_bytep> rows(static_cast<std::size_t>(image.height));
  for (int y = 0; y < image.height; ++y) rows[y] = &packed[y * stride];
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  if (!png) return false;
  png_infop info = png_create_info_struct(png);
  if (!info) { png_destroy_write_struct(&png, nullptr); return false; }
  png_set_write_fn(png, out, append_bytes, no_flush);
  bool ok = write_rows(png, info, image, effort, transparent, rows);
  png_destroy_write_struct(&png, &info);
  return ok;
}

bool write_png_file(const IndexedImage& image, const char* path, std::string* error) {
  std::string bytes;
  if (!encode_png(image, PngEffort::Small, &bytes)) { if (error) *error = "PNG encoding failed"; return false; }
  // Written beside the target and renamed over it, so a reader never sees
  // half a file.
  std::string temporary = std::string(path) + ".part";
  int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) { if (error) *error = std::string(path) + ": " + std::strerror(errno); return false; }
  const char* p = bytes.data();
  std::size_t left = bytes.size();
  while (left > 0) {
    ssize_t w = ::write(fd, p, left);
    if (w < 0 && errno == EINTR) continue;
    if (w <= 0) {
      int e = errno;
      ::close(fd);
      ::unlink(temporary.c_str());
      if (error) *error = std::string(path) + ": " + std::strerror(e ? e : EIO);
      return false;
    }
    p += w;
    left -= static_cast<std::size_t>(w);
  }
  if (::close(fd) != 0 || ::rename(temporary.c_str(), path) != 0) {
    int e = errno;
    ::unlink(temporary.c_str());
    if (error) *error = std::string(path) + ": " + std::strerror(e);
    return false;
  }
  return true;
}

}  // namespace vga
