// FLI animations (the 320x200 format, magic 0xAF11): the first frame as a
// whole palette (FLI_COLOR, 64 levels) and a run-length picture (BRUN),
// every later frame as the palette entries that changed and the lines that
// changed (LC), or as BRUN where that is smaller.
#pragma once
#include <string>
#include <vector>

#include "indexed.h"

namespace images {

struct FliFrame {
  Indexed image{320, 200};
  Palette palette{};  // 8 bits per component; stored as 6
};

// `jiffies` is the delay of every frame in 1/70 second.
std::string write_fli(const std::vector<FliFrame>& frames, int jiffies);

// Chunk types written.
constexpr int kFliColor = 11, kFliLc = 12, kFliBrun = 15;

}  // namespace images
