// Sixel output. A band holds, per colour, one sixel character per column
// (the six bits of the column's pixels in that colour); the colours of a
// band are drawn over each other with '$' (back to the band's start) and
// the band ends with '-'.
#include "common/pixels/sixel_image.h"

#include <cstring>
#include <vector>

#include "common/screen/vga_palette.h"

namespace vga {
namespace {

void put_number(std::string* out, int n) {
  char digits[12];
  int len = 0;
  do { digits[len++] = static_cast<char>('0' + n % 10); n /= 10; } while (n > 0);
  while (len > 0) out->push_back(digits[--len]);
}

void put_run(std::string* out, char sixel, int count) {
  if (count > 3) {
    out->push_back('!');
    put_number(out, count);
    out->push_back(sixel);
  } else {
    out->append(static_cast<std::size_t>(count), sixel);
  }
}

}  // namespace

void encode_sixel(const IndexedImage& image, std::string* out) {
  const int w = image.width, h = image.height;
  if (w <= 0 || h <= 0) return;
  bool used[16] = {};
  for (uint8_t p : image.pixels) used[p & 0x0F] = true;
  // DCS P1=0 (aspect from the raster attributes), P2=1 (zero bits leave
  // what was there), P3=0; then pixel aspect 1:1 and the size.
  out->append("\x1bP0;1;0q\"1;1;");
  put_number(out, w);
  out->push_back(';');
  put_number(out, h);
  for (int c = 0; c < 16; ++c) {
    if (!used[c]) continue;
    out->push_back('#');
    put_number(out, c);
    out->append(";2");
    for (int k = 0; k < 3; ++k) {
      out->push_back(';');
      put_number(out, (kPalette[c][k] * 100 + 127) / 255);
    }
  }
  std::vector<uint8_t> bits(static_cast<std::size_t>(16) * w);
  for (int top = 0; top < h; top += 6) {
    std::memset(bits.data(), 0, bits.size());
    bool present[16] = {};
    for (int y = 0; y < 6 && top + y < h; ++y) {
      const uint8_t* row = &image.pixels[static_cast<std::size_t>(top + y) * w];
      const uint8_t bit = static_cast<uint8_t>(1 << y);
      for (int x = 0; x < w; ++x) {
        const int c = row[x] & 0x0F;
        bits[static_cast<std::size_t>(c) * w + x] |= bit;
        present[c] = true;
      }
    }
    bool first = true;
    for (int c = 0; c < 16; ++c) {
      if (!present[c]) continue;
      if (!first) out->push_back('$');
      first = false;
      out->push_back('#');
      put_number(out, c);
      const uint8_t* line = &bits[static_cast<std::size_t>(c) * w];
      int end = w;
      while (end > 0 && line[end - 1] == 0) --end;  // trailing empty sixels draw nothing
      for (int x = 0; x < end;) {
        int run = 1;
        while (x + run < end && line[x + run] == line[x]) ++run;
        put_run(out, static_cast<char>('?' + line[x]), run);
        x += run;
      }
    }
    if (top + 6 < h) out->push_back('-');
  }
  out->append("\x1b\\");
}

}  // namespace vga
