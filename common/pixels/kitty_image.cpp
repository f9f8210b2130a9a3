// The payload goes in chunks of 4096 base64 characters (m=1 on all but the
// last); the keys ride on the first chunk only.
#include "common/pixels/kitty_image.h"

namespace vga {
namespace {

constexpr std::size_t kChunk = 4096;

void put_number(std::string* out, long long n) {
  if (n < 0) { out->push_back('-'); n = -n; }
  char digits[24];
  int len = 0;
  do { digits[len++] = static_cast<char>('0' + n % 10); n /= 10; } while (n > 0);
  while (len > 0) out->push_back(digits[--len]);
}

}  // namespace

void base64_append(std::string_view bytes, std::string* out) {
  static const char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::size_t i = 0;
  const auto* b = reinterpret_cast<const unsigned char*>(bytes.data());
  for (; i + 3 <= bytes.size(); i += 3) {
    unsigned v = unsigned(b[i]) << 16 | unsigned(b[i + 1]) << 8 | b[i + 2];
    char q[4] = {kAlphabet[v >> 18], kAlphabet[v >> 12 & 63], kAlphabet[v >> 6 & 63], kAlphabet[v & 63]};
    out->append(q, 4);
  }
  if (i < bytes.size()) {
    unsigned v = unsigned(b[i]) << 16 | (i + 1 < bytes.size() ? unsigned(b[i + 1]) << 8 : 0u);
    out->push_back(kAlphabet[v >> 18]);
    out->push_back(kAlphabet[v >> 12 & 63]);
    out->push_back(i + 1 < bytes.size() ? kAlphabet[v >> 6 & 63] : '=');
    out->push_back('=');
  }
}

namespace {

// cols 0: at the image's size, x and y pixels into the cell.
void place(std::string_view png, uint32_t id, int cols, int rows, int x, int y, int layer, std::string* out) {
  std::string encoded;
  encoded.reserve((png.size() + 2) / 3 * 4);
  base64_append(png, &encoded);
  std::size_t at = 0;
  bool first = true;
  do {
    const std::size_t n = encoded.size() - at < kChunk ? encoded.size() - at : kChunk;
    const bool more = at + n < encoded.size();
    out->append("\x1b_G");
    if (first) {
      // a=T transmit and show, f=100 PNG, C=1 the cursor stays, q=2 no reply
      out->append("a=T,f=100,q=2,C=1,i=");
      put_number(out, id);
      if (cols > 0) {
        out->append(",c=");
        put_number(out, cols);
        out->append(",r=");
        put_number(out, rows);
      } else {
        out->append(",X=");
        put_number(out, x);
        out->append(",Y=");
        put_number(out, y);
      }
      out->append(",z=");
      put_number(out, layer);
      out->push_back(',');
    }
    out->append(more ? "m=1;" : "m=0;");
    out->append(encoded, at, n);
    out->append("\x1b\\");
    at += n;
    first = false;
  } while (at < encoded.size());
}

}  // namespace

void kitty_place_png(std::string_view png, uint32_t id, int cols, int rows, int layer, std::string* out) {
  place(png, id, cols, rows, 0, 0, layer, out);
}

void kitty_place_png_at(std::string_view png, uint32_t id, int x, int y, int layer, std::string* out) {
  place(png, id, 0, 0, x, y, layer, out);
}

void kitty_delete_image(uint32_t id, std::string* out) {
  out->append("\x1b_Ga=d,d=I,q=2,i=");
  put_number(out, id);
  out->append("\x1b\\");
}

void kitty_delete_layer(int z, std::string* out) {
  out->append("\x1b_Ga=d,d=Z,q=2,z=");
  put_number(out, z);
  out->append("\x1b\\");
}

}  // namespace vga
