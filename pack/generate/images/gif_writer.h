// GIF files through giflib: one global 256-colour palette, one frame or an
// endlessly looping animation with a delay for every frame.
#pragma once
#include <stdexcept>
#include <string>
#include <vector>

#include "indexed.h"

namespace images {

struct GifFrame {
  Indexed image;
  int delay_cs = 10;  // hundredths of a second; animations only
};

struct GifPicture {
  Palette palette{};
  std::vector<GifFrame> frames;
  std::string comment;  // the artist's credit, stored as a comment block
};

struct GifError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

void write_gif(const std::string& path, const GifPicture& picture);

}  // namespace images
