// The pack's ANSI pictures, one painter per picture base name.
#pragma once
#include <string_view>

#include "canvas.h"

namespace art {

struct PictureCredit {
  std::string_view title;   // the work's name, as the logo shows it
  std::string_view artist;  // signed in the picture
};

using Painter = Canvas (*)(const PictureCredit&);

// The painter of a picture base name, or nullptr.
Painter painter_for(std::string_view base_name);

}  // namespace art
