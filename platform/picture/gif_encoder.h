// GIF89a files written with giflib's encoder, in memory: frames at any
// place, with local palettes, interlacing, transparency and each disposal,
// a looping animation's NETSCAPE2.0 block and a comment. The demo pack's
// pictures and the decoders' tests are both written with it.
#pragma once
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "fli_decoder.h"  // picture::Rgb

namespace picture {

struct GifFrameToWrite {
  int left = 0, top = 0, width = 0, height = 0;
  std::vector<uint8_t> indexes;         // width * height
  std::vector<Rgb> palette;             // local colour table (power of 2), or none
  bool interlace = false;
  int disposal = 0;                     // 0..3
  int transparent = -1;
  int delay_cs = 10;
  bool control_block = true;            // write a graphics control block
};

struct GifToWrite {
  int width = 0, height = 0;
  std::vector<Rgb> global;              // global colour table (power of 2); empty: none
  int background = 0;
  bool loop = false;                    // NETSCAPE2.0: the animation loops for ever
  std::string comment;                  // a comment block, when not empty
  std::vector<GifFrameToWrite> frames;
};

struct GifWriteError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// The file's bytes; throws GifWriteError where giflib refuses a part.
std::vector<uint8_t> encode_gif(const GifToWrite& gif);

}  // namespace picture
