// A walk over the block structure of a GIF file that decodes no pixels:
// it gives what the picture list shows (size, colours, frames) and checks,
// before giflib allocates anything, that every block is complete and no
// picture is larger than we are willing to hold.
#pragma once
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

namespace picture {

struct GifInfo {
  int width = 0, height = 0;  // the logical screen
  int colours = 0;            // the global colour table, else the first picture's own
  int frames = 0;
  // Bytes of the file up to the trailer, or up to the end of the last whole
  // block when the trailer is missing or followed by something that is not
  // a block (the loader supplies the trailer then).
  std::size_t stream_end = 0;
  bool has_trailer = false;
};

// Total pixels of all pictures of one file we hold at once.
constexpr long long kMaxGifPixelsTotal = 64LL * 1024 * 1024;

bool scan_gif(std::span<const uint8_t> data, GifInfo& info, std::string& error);

}  // namespace picture
