#include "intro_show.h"

#include <chrono>

#include "common/console/console.h"
#include "fli_decoder.h"

namespace vpreg {

ShowResult play_animation(const std::string& host_path, picture::PictureScreen& screen) {
  using Clock = std::chrono::steady_clock;
  ShowResult result;
  picture::FliAnimation animation;
  if (!animation.load(host_path, result.message)) {
    result.end = ShowEnd::Damaged;
    return result;
  }
  picture::RgbaFrame frame;
  auto due = Clock::now();
  bool first = true;
  // The ring frame (after frame_count) only leads back to the start: a show
  // that plays once ends before it.
  while (result.frames_decoded < animation.frame_count()) {
    std::string error;
    const picture::FliAnimation::Step step = animation.next(error);
    if (step == picture::FliAnimation::Step::Damaged) {
      result.end = ShowEnd::Damaged;
      result.message = error;
      return result;
    }
    if (step == picture::FliAnimation::Step::End) break;
    ++result.frames_decoded;
    const bool last = result.frames_decoded == animation.frame_count();
    const auto delay = std::chrono::microseconds(animation.delay_us());
    // Behind by more than a frame: this one is skipped (the last never is).
    if (first || last || Clock::now() < due + delay) {
      animation.to_rgba(frame);
      if (first) screen.show(frame); else screen.update(frame);
      first = false;
      ++result.frames_shown;
    }
    due += delay;
    const auto wait = std::chrono::duration_cast<std::chrono::milliseconds>(due - Clock::now()).count();
    int key = console::read_key_timeout(wait > 0 ? static_cast<int>(wait) : 0);
    if (key >= 0) {
      if (key == 0) console::read_key_timeout(0);  // the scan code of an extended key
      result.end = ShowEnd::Key;
      return result;
    }
  }
  return result;
}

}  // namespace vpreg
