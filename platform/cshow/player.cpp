#include "player.h"

#include <unistd.h>

#include <chrono>

#include "common/console/console.h"
#include "common/dos/dos_keys.h"
#include "gif_picture.h"

namespace cshow {
namespace {

using Clock = std::chrono::steady_clock;

int whole_key(int k) {
  if (k == 0) return key::kExtended | console::read_key();
  return k;
}

ShowEnd end_for(int k) { return k == key::Esc || k == key::CtrlC ? ShowEnd::Escape : ShowEnd::Key; }

}  // namespace

int read_list_key() { return whole_key(console::read_key()); }

int read_list_key_timeout(int timeout_ms) {
  int k = console::read_key_timeout(timeout_ms);
  return k < 0 ? -1 : whole_key(k);
}

ShowResult show_picture(const std::string& path, picture::PictureScreen& screen, int slide_ms) {
  ShowResult result;
  picture::GifPicture gif;
  if (!gif.load(path, result.message)) {
    result.end = ShowEnd::Failed;
    return result;
  }
  const auto started = Clock::now();
  // A keyboard that is a pipe or a file cannot be waited on for ever while
  // an animation loops: there, an animation plays once and then waits.
  const bool keyboard_is_terminal = isatty(STDIN_FILENO);
  bool first = true, played_through = false;
  for (;;) {
    if (!gif.next_frame()) {
      played_through = true;
      if (gif.frame_count() == 1) {
        // A still picture: it is on the screen already.
      } else {
        gif.rewind();
        gif.next_frame();
      }
    }
    const auto frame_start = Clock::now();
    // The frames of a looping GIF come round again the same (rewind starts
    // from the background), so each is drawn once and then sent as it was.
    if (first) screen.show(gif.canvas()); else screen.update_frame(gif.canvas(), gif.current_frame());
    first = false;
    const bool still = gif.frame_count() == 1;
    if (gif.current_frame() == gif.frame_count() - 1) played_through = true;

    int wait_ms;
    if (still || (!keyboard_is_terminal && played_through && slide_ms == 0)) {
      if (slide_ms == 0) {
        result.end = end_for(read_list_key());
        return result;
      }
      wait_ms = slide_ms - static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                                Clock::now() - started).count());
    } else {
      const auto due = frame_start + std::chrono::milliseconds(gif.delay_ms(gif.current_frame()));
      wait_ms = static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(due - Clock::now()).count());
    }
    if (slide_ms > 0 && played_through &&
        Clock::now() - started >= std::chrono::milliseconds(slide_ms)) {
      result.end = ShowEnd::Timeout;
      return result;
    }
    const int key = read_list_key_timeout(wait_ms > 0 ? wait_ms : 0);
    if (key >= 0) {
      result.end = end_for(key);
      return result;
    }
    if (still && slide_ms > 0) {
      result.end = ShowEnd::Timeout;
      return result;
    }
  }
}

}  // namespace cshow
