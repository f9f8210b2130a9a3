// The pack's banner "pack.dvk": the screen every menu of the pack is drawn
// over. The menu area (rows 7 to 17, columns 22 to 62, 1-based) stays dark.
#pragma once
#include "canvas.h"

namespace art {
constexpr int kBannerRows = 24;
Canvas paint_banner();
}  // namespace art
