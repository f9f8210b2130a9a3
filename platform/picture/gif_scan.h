// A walk over the block structure of a GIF file that decodes no pixels:
// it gives what the picture list shows (size, colours, frames) and checks,
// before giflib allocates anything, that every block is complete and no
// picture is larger than we are willing to hold.
#pragma once
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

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

// Where one picture of the file lies, and how it is shown (from the
// graphics control block before it).
struct GifFrameRecord {
  int left = 0, top = 0, width = 0, height = 0;
  bool interlaced = false;
  std::size_t colour_table = 0;  // offset of its own colour table, 0: the global one
  int colours = 0;               // entries of its own table
  std::size_t data = 0;          // offset of its LZW minimum code size, the sub-blocks after it
  int disposal = 0;
  int transparent = -1;
  int delay_cs = 0;              // hundredths of a second
};

// Total pixels of all pictures of one file we hold at once.
constexpr long long kMaxGifPixelsTotal = 64LL * 1024 * 1024;
// The LZW minimum code sizes a picture may have: up to 8 for 256 colours,
// and beyond as the files some encoders write (shown by other viewers).
constexpr int kMaxGifCodeSize = 12;

// `frames`, when given, gets every picture's record.
bool scan_gif(std::span<const uint8_t> data, GifInfo& info, std::string& error,
              std::vector<GifFrameRecord>* frames = nullptr);

}  // namespace picture
