// The block walk: header, logical screen, colour table, then extension and
// image blocks (each a chain of sub-blocks) up to the trailer.
#include "gif_scan.h"

#include <cstring>

#include "byte_reader.h"
#include "rgba_frame.h"

namespace picture {
namespace {

// Skips a chain of sub-blocks up to and including its empty terminator.
bool skip_sub_blocks(ByteReader& r) {
  for (;;) {
    uint8_t n;
    if (!r.u8(n)) return false;
    if (n == 0) return true;
    if (!r.skip(n)) return false;
  }
}

}  // namespace

bool scan_gif(std::span<const uint8_t> data, GifInfo& info, std::string& error,
              std::vector<GifFrameRecord>* frames) {
  info = GifInfo();
  if (frames) frames->clear();
  GifFrameRecord next;  // what the last graphics control block said
  ByteReader r(data);
  std::span<const uint8_t> signature;
  if (!r.bytes(6, signature) || std::memcmp(signature.data(), "GIF8", 4) != 0 ||
      (signature[4] != '7' && signature[4] != '9') || signature[5] != 'a') {
    error = "not a GIF picture";
    return false;
  }
  uint16_t width, height;
  uint8_t packed, background, aspect;
  if (!r.u16(width) || !r.u16(height) || !r.u8(packed) || !r.u8(background) || !r.u8(aspect)) {
    error = "truncated file (in the screen descriptor)";
    return false;
  }
  if (width == 0 || height == 0) {
    error = "the picture has no size (0 pixels wide or high)";
    return false;
  }
  if (static_cast<long long>(width) * height > kMaxPicturePixels) {
    error = "the picture is too large (" + std::to_string(width) + "x" + std::to_string(height) + ")";
    return false;
  }
  info.width = width;
  info.height = height;
  const bool global_table = packed & 0x80;
  if (global_table) {
    info.colours = 2 << (packed & 7);
    if (!r.skip(3u * info.colours)) {
      error = "truncated file (in the colour table)";
      return false;
    }
  }
  long long total = 0;
  for (;;) {
    const std::size_t block_start = r.offset();
    uint8_t introducer;
    if (!r.u8(introducer)) {
      info.stream_end = block_start;  // no trailer: the stream ends here
      break;
    }
    if (introducer == 0x3B) {
      info.stream_end = block_start;
      info.has_trailer = true;
      break;
    }
    if (introducer == 0x21) {
      uint8_t label;
      if (!r.u8(label)) {
        error = "truncated file (in an extension block)";
        return false;
      }
      const std::size_t body = r.offset();
      if (!skip_sub_blocks(r)) {
        error = "truncated file (in an extension block)";
        return false;
      }
      // A graphics control block: size 4, packed fields, delay, transparent index.
      if (label == 0xF9 && r.offset() - body >= 6 && data[body] >= 4) {
        const uint8_t fields = data[body + 1];
        next.disposal = fields >> 2 & 7;
        next.delay_cs = data[body + 2] | data[body + 3] << 8;
        next.transparent = fields & 1 ? data[body + 4] : -1;
      }
      continue;
    }
    if (introducer != 0x2C) {
      if (info.frames > 0) {  // stray bytes after the last picture
        info.stream_end = block_start;
        break;
      }
      error = "damaged file (unknown block before the first picture)";
      return false;
    }
    const int number = info.frames + 1;
    uint16_t left, top, w, h;
    uint8_t image_packed, code_size;
    if (!r.u16(left) || !r.u16(top) || !r.u16(w) || !r.u16(h) || !r.u8(image_packed)) {
      error = "truncated file (in picture " + std::to_string(number) + ")";
      return false;
    }
    if (w == 0 || h == 0) {
      error = "damaged file (picture " + std::to_string(number) + " has no size)";
      return false;
    }
    if (static_cast<long long>(w) * h > kMaxPicturePixels) {
      error = "damaged file (picture " + std::to_string(number) + " claims " + std::to_string(w) +
              "x" + std::to_string(h) + " pixels)";
      return false;
    }
    total += static_cast<long long>(w) * h;
    if (total > kMaxGifPixelsTotal) {
      error = "the animation is too large to hold (more than " +
              std::to_string(kMaxGifPixelsTotal / (1024 * 1024)) + " million pixels)";
      return false;
    }
    GifFrameRecord frame = next;
    next = GifFrameRecord();
    frame.left = left;
    frame.top = top;
    frame.width = w;
    frame.height = h;
    frame.interlaced = (image_packed & 0x40) != 0;
    if (image_packed & 0x80) {
      int n = 2 << (image_packed & 7);
      if (info.frames == 0 && !global_table) info.colours = n;
      frame.colour_table = r.offset();
      frame.colours = n;
      if (!r.skip(3u * n)) {
        error = "truncated file (in the colour table of picture " + std::to_string(number) + ")";
        return false;
      }
    } else if (!global_table) {
      error = "damaged file (picture " + std::to_string(number) + " has no colour table)";
      return false;
    }
    frame.data = r.offset();
    if (!r.u8(code_size) || !skip_sub_blocks(r)) {
      error = "truncated file (in the data of picture " + std::to_string(number) + ")";
      return false;
    }
    if (code_size < 1 || code_size > kMaxGifCodeSize) {
      error = "damaged file (picture " + std::to_string(number) + " has a bad code size)";
      return false;
    }
    info.frames = number;
    if (frames) frames->push_back(frame);
  }
  if (info.frames == 0) {
    error = "the file holds no picture";
    return false;
  }
  return true;
}

}  // namespace picture
