// A small FLI/FLC writer for the tests: frames of colour indexes with their
// palettes, coded with the chunk type each frame asks for, so that every
// decoding path gets files it can be checked on (against the frames that
// went in, and against FFmpeg's decoder).
#pragma once
#include <array>
#include <cstdint>
#include <vector>

#include "fli_decoder.h"

namespace flic_test {

using Palette = std::array<picture::Rgb, 256>;

enum class Coding { Copy, ByteRun, DeltaFlc, DeltaFli, Black };

struct FrameToWrite {
  std::vector<uint8_t> pixels;  // width * height
  Palette palette{};
  Coding coding = Coding::ByteRun;
};

struct Options {
  bool flc = true;          // FLC (palette chunk 4) or FLI (palette chunk 11)
  int speed = 70;           // ms (FLC) or 1/70 s (FLI)
  bool ring_frame = false;  // append the frame that leads back to the first
  bool prefix_chunk = false;  // an FLC prefix chunk before the first frame
};

std::vector<uint8_t> write_flic(int width, int height, const std::vector<FrameToWrite>& frames,
                                const Options& options);

// Chunk bytes, for tests that build frames by hand.
void put16(std::vector<uint8_t>& out, unsigned v);
void put32(std::vector<uint8_t>& out, unsigned long v);
std::vector<uint8_t> chunk(uint16_t type, const std::vector<uint8_t>& payload);
std::vector<uint8_t> frame(const std::vector<std::vector<uint8_t>>& chunks);
std::vector<uint8_t> header(bool flc, int frames, int width, int height, int speed);
// The palette values an FLI file can hold (6 bits widened to 8).
Palette six_bit_palette(unsigned seed);
Palette eight_bit_palette(unsigned seed);

}  // namespace flic_test
