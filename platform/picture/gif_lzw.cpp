// A code table of prefix and last byte per code; each code's string is
// written backwards from its end, its length known. Codes grow a bit wide
// each time the table fills their width, up to 12 bits (13 for the rare
// minimum code size 12), and a full table stays as it is until a clear
// code (the "deferred clear" encoders use).
#include "gif_lzw.h"

#include <vector>

namespace picture {
namespace {

constexpr int kTableSize = 1 << 13;

// The bits of the sub-block chain, least significant first.
class CodeReader {
 public:
  explicit CodeReader(std::span<const uint8_t> blocks) : blocks_(blocks) {}
  // False at the end of the chain (or of the file).
  bool read(int width, int* code) {
    while (bits_ < width) {
      if (left_in_block_ == 0) {
        if (at_ >= blocks_.size()) return false;
        left_in_block_ = blocks_[at_++];
        if (left_in_block_ == 0) {
          at_ = blocks_.size();
          return false;
        }
      }
      if (at_ >= blocks_.size()) return false;
      acc_ |= static_cast<uint32_t>(blocks_[at_++]) << bits_;
      bits_ += 8;
      --left_in_block_;
    }
    *code = static_cast<int>(acc_ & ((1u << width) - 1));
    acc_ >>= width;
    bits_ -= width;
    return true;
  }

 private:
  std::span<const uint8_t> blocks_;
  std::size_t at_ = 0;
  int left_in_block_ = 0;
  uint32_t acc_ = 0;
  int bits_ = 0;
};

}  // namespace

bool decode_gif_lzw(std::span<const uint8_t> data, std::span<uint8_t> out) {
  if (data.empty()) return false;
  const int min_size = data[0];
  if (min_size < 1 || min_size > 12) return false;
  const int clear = 1 << min_size, end = clear + 1;
  const int max_width = min_size == 12 ? 13 : 12, limit = 1 << max_width;
  std::vector<uint16_t> prefix(kTableSize), length(kTableSize);
  std::vector<uint8_t> last(kTableSize), first(kTableSize);
  for (int c = 0; c < clear; ++c) {
    last[c] = first[c] = static_cast<uint8_t>(c);
    length[c] = 1;
  }
  CodeReader codes(data.subspan(1));
  int width = min_size + 1, next = end + 1, previous = -1;
  std::size_t written = 0;
  const std::size_t wanted = out.size();
  int code;
  while (written < wanted) {
    if (!codes.read(width, &code)) return false;
    if (code == clear) {
      width = min_size + 1;
      next = end + 1;
      previous = -1;
      continue;
    }
    if (code == end) return false;  // the picture ended before its last pixel
    if (previous < 0) {
      if (code > clear) return false;  // only a plain colour may follow a clear code
      out[written++] = static_cast<uint8_t>(code);
      previous = code;
      continue;
    }
    uint8_t head;  // the first byte of this code's string
    if (code < next) {
      head = first[code];
    } else if (code == next && next < limit) {
      head = first[previous];  // the previous string and its own first byte
    } else {
      return false;
    }
    if (next < limit) {
      prefix[next] = static_cast<uint16_t>(previous);
      last[next] = head;
      first[next] = first[previous];
      length[next] = static_cast<uint16_t>(length[previous] + 1);
      ++next;
      if (next == 1 << width && width < max_width) ++width;
    }
    // The string of `code`, written backwards; what passes the last pixel
    // is cut.
    const int n = length[code];
    std::size_t at = written + static_cast<std::size_t>(n);
    int c = code;
    for (int k = n; k > 0; --k) {
      --at;
      if (at < wanted) out[at] = last[c];
      c = prefix[c];
    }
    written += static_cast<std::size_t>(n);
    previous = code;
  }
  return true;
}

}  // namespace picture
