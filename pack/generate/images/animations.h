// The intro and outro animations of the pack (320x200 FLI frames).
#pragma once
#include <vector>

#include "fli_writer.h"

namespace images {

constexpr int kAnimationJiffies = 5;  // 14 frames a second
constexpr int kIntroFrames = 84;      // 6 seconds
constexpr int kOutroFrames = 70;      // 5 seconds

// Stars rushing past, the logo zooming out of them, the title, a fade.
std::vector<FliFrame> intro_frames();
// "The end" over copper bars that roll by palette cycling, a scroller, a fade.
std::vector<FliFrame> outro_frames();

}  // namespace images
