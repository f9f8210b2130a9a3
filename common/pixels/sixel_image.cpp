// Sixel output. A band holds, per colour, one sixel character per column
// (the six bits of the column's pixels in that colour); the colours of a
// band are drawn over each other with '$' (back to the band's start) and
// the band ends with '-'. The band's commonest colour goes first and sets
// every pixel the band sets, the others over it: its line is then mostly
// one character repeated, which a run sends in a few bytes (text on its
// background costs about half).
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

void encode_sixel(const IndexedImage& image, std::string* out) { encode_sixel_at(image, 0, 0, out); }

void encode_sixel_at(const IndexedImage& image, int x0, int y0, std::string* out) {
  const int w = image.width, h = image.height;
  if (w <= 0 || h <= 0 || x0 < 0 || y0 < 0) return;
  bool used[16] = {};
  for (uint8_t p : image.pixels)
    if (p < 16) used[p] = true;
  // DCS P1=0 (aspect from the raster attributes), P2=1 (zero bits leave
  // what was there), P3=0; then pixel aspect 1:1 and the size.
  out->append("\x1bP0;1;0q\"1;1;");
  put_number(out, x0 + w);
  out->push_back(';');
  put_number(out, y0 + h);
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
  // Bands of six pixel rows count from the terminal's starting point: the
  // ones above the image are passed over.
  const int first_band = y0 / 6, last_band = (y0 + h - 1) / 6;
  out->append(static_cast<std::size_t>(first_band), '-');
  std::vector<uint8_t> bits(static_cast<std::size_t>(16) * w), union_bits(static_cast<std::size_t>(w));
  for (int band = first_band; band <= last_band; ++band) {
    std::memset(bits.data(), 0, bits.size());
    std::memset(union_bits.data(), 0, union_bits.size());
    bool present[16] = {};
    for (int k = 0; k < 6; ++k) {
      const int y = band * 6 + k - y0;
      if (y < 0 || y >= h) continue;
      const uint8_t* row = &image.pixels[static_cast<std::size_t>(y) * w];
      const uint8_t bit = static_cast<uint8_t>(1 << k);
      for (int x = 0; x < w; ++x) {
        const int c = row[x];
        if (c >= 16) continue;
        bits[static_cast<std::size_t>(c) * w + x] |= bit;
        present[c] = true;
      }
    }
    // The commonest colour of the band, drawn first over all it sets.
    int base = -1, base_count = -1;
    for (int c = 0; c < 16; ++c) {
      if (!present[c]) continue;
      int n = 0;
      for (int x = 0; x < w; ++x) n += __builtin_popcount(bits[static_cast<std::size_t>(c) * w + x]);
      if (n > base_count) { base = c; base_count = n; }
    }
    if (base >= 0) {
      for (int c = 0; c < 16; ++c)
        if (c != base && present[c])
          for (int x = 0; x < w; ++x) union_bits[x] |= bits[static_cast<std::size_t>(c) * w + x];
      for (int x = 0; x < w; ++x) bits[static_cast<std::size_t>(base) * w + x] |= union_bits[x];
    }
    bool first = true;
    for (int k = 0; k < 16; ++k) {
      const int c = k == 0 ? base : k <= base ? k - 1 : k;  // the base first, then the rest in order
      if (c < 0 || !present[c]) continue;
      if (!first) out->push_back('$');
      first = false;
      out->push_back('#');
      put_number(out, c);
      const uint8_t* line = &bits[static_cast<std::size_t>(c) * w];
      int end = w;
      while (end > 0 && line[end - 1] == 0) --end;  // trailing empty sixels draw nothing
      int start = 0;
      while (start < end && line[start] == 0) ++start;
      if (x0 + start > 0) put_run(out, '?', x0 + start);  // the way to the first pixel of this colour
      for (int x = start; x < end;) {
        int run = 1;
        while (x + run < end && line[x + run] == line[x]) ++run;
        put_run(out, static_cast<char>('?' + line[x]), run);
        x += run;
      }
    }
    if (band < last_band) out->push_back('-');
  }
  out->append("\x1b\\");
}

}  // namespace vga
