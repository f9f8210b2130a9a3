// GIF files for the tests, written with giflib's encoder: frames at any
// place, with local palettes, interlacing, transparency and each disposal.
#pragma once
#include <cstdint>
#include <vector>

#include "fli_decoder.h"  // picture::Rgb

namespace gif_test {

struct FrameToWrite {
  int left = 0, top = 0, width = 0, height = 0;
  std::vector<uint8_t> indexes;         // width * height
  std::vector<picture::Rgb> palette;    // local colour table (power of 2), or none
  bool interlace = false;
  int disposal = 0;                     // 0..3
  int transparent = -1;
  int delay_cs = 10;
  bool control_block = true;            // write a graphics control block
};

// Empty `global` writes no global colour table.
std::vector<uint8_t> write_gif(int width, int height, const std::vector<picture::Rgb>& global,
                               int background, const std::vector<FrameToWrite>& frames);

std::vector<picture::Rgb> test_palette(int size, unsigned seed);

}  // namespace gif_test
