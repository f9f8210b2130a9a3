// Showing one GIF picture on the console: a still picture until a key, an
// animation frame after frame with its delays. In the slideshow a picture
// stays for a few seconds (an animation at least once through).
#pragma once
#include <string>

#include "picture_screen.h"

namespace cshow {

enum class ShowEnd {
  Key,      // a key ended it (the key is used up)
  Escape,   // Esc or Ctrl-C
  Timeout,  // the slideshow's time was up
  Failed,   // the file could not be shown: see `message`
};

struct ShowResult {
  ShowEnd end = ShowEnd::Key;
  std::string message;
};

// `slide_ms` 0: until a key. Otherwise at most that long (and for an
// animation, until it has played once through).
ShowResult show_picture(const std::string& path, picture::PictureScreen& screen, int slide_ms);

// Reads a key and gives it as the list uses it: an extended key as 0x100
// plus its scan code.
int read_list_key();
// The same with a timeout: -1 when no key came.
int read_list_key_timeout(int timeout_ms);

}  // namespace cshow
