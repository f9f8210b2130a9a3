// GIF files for the tests, through the pack's GIF encoder: frames at any
// place, with local palettes, interlacing, transparency and each disposal.
#pragma once
#include <cstdint>
#include <vector>

#include "gif_encoder.h"

namespace gif_test {

using FrameToWrite = picture::GifFrameToWrite;

// Empty `global` writes no global colour table.
inline std::vector<uint8_t> write_gif(int width, int height, const std::vector<picture::Rgb>& global,
                                      int background, const std::vector<FrameToWrite>& frames) {
  return picture::encode_gif({.width = width, .height = height, .global = global, .background = background,
                              .frames = frames});
}

// A palette of `size` colours that differ from each other, varied by `seed`.
inline std::vector<picture::Rgb> test_palette(int size, unsigned seed) {
  std::vector<picture::Rgb> p(size);
  for (int i = 0; i < size; ++i)
    p[i] = {static_cast<uint8_t>(i * 37 + seed), static_cast<uint8_t>(i * 91 + seed * 3),
            static_cast<uint8_t>(255 - i * 53 + seed * 7)};
  return p;
}

}  // namespace gif_test
