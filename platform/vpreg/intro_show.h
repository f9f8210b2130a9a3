// The show of the intro player: an FLI/FLC animation on the console, each
// frame for as long as the file says, until the last frame or a key. When
// drawing falls behind, frames are decoded but not drawn until the show is
// on time again, so the animation keeps its speed (and its music's).
#pragma once
#include <string>

#include "picture_screen.h"

namespace vpreg {

enum class ShowEnd { Finished, Key, Damaged };

struct ShowResult {
  ShowEnd end = ShowEnd::Finished;
  int frames_shown = 0;     // drawn on the terminal
  int frames_decoded = 0;
  std::string message;      // for Damaged: what is wrong, with the frame
};

ShowResult play_animation(const std::string& host_path, picture::PictureScreen& screen);

}  // namespace vpreg
