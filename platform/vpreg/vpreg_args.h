// The intro player's command line: "vpreg MUSIC /fli=ANIMATION". Options
// start with '/' or '-' and are matched without regard to case.
#pragma once
#include <string>
#include <vector>

namespace vpreg {

struct Arguments {
  std::string music;      // may be empty: the animation plays without sound
  std::string animation;
  std::string error;      // empty when the line can be played
};

Arguments parse_arguments(const std::vector<std::string>& args);

}  // namespace vpreg
