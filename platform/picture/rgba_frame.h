// A decoded picture as the terminal output takes it: width x height pixels
// of red, green, blue and alpha, row by row without padding.
#pragma once
#include <cstdint>
#include <vector>

namespace picture {

struct RgbaFrame {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> pixels;  // width * height * 4

  void resize(int w, int h) {
    width = w;
    height = h;
    pixels.assign(static_cast<std::size_t>(w) * h * 4, 0);
  }
  uint8_t* at(int x, int y) { return &pixels[(static_cast<std::size_t>(y) * width + x) * 4]; }
  const uint8_t* at(int x, int y) const {
    return &pixels[(static_cast<std::size_t>(y) * width + x) * 4];
  }
};

// Pictures larger than this are refused before anything is allocated for
// them: 4096 x 4096 pixels is far beyond any picture of the pack's kind.
constexpr long long kMaxPicturePixels = 4096LL * 4096LL;

}  // namespace picture
