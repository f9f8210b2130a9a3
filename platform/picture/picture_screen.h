// Pictures on the console: the frame's bytes go to the terminal through the
// console (after what it has pending), and the console learns that its
// cells were drawn over, so whatever is drawn next (a list, a restored
// screen) puts the text right again.
#pragma once
#include <string>
#include <vector>

#include "terminal_picture.h"

namespace picture {

// A picture on the screen comes back after a resize: the console repaints
// its text from the segment, and then the last frame is drawn again where
// the console now sits. One picture screen of a program takes part.
class PictureScreen {
 public:
  explicit PictureScreen(GraphicsMode mode);
  PictureScreen();  // the mode of this terminal (graphics_mode_for its answers)
  ~PictureScreen();
  PictureScreen(const PictureScreen&) = delete;
  PictureScreen& operator=(const PictureScreen&) = delete;

  TerminalPicture& renderer() { return renderer_; }
  // Blanks the console in black and draws the frame, as large as it fits.
  void show(const RgbaFrame& frame);
  // Draws the next frame of the same size over the last one.
  void update(const RgbaFrame& frame);
  // The same for frame NUMBER of an animation whose frames come round again
  // the same (a looping GIF): a frame drawn before at the same place is sent
  // again as it was, without the work of drawing it anew.
  void update_frame(const RgbaFrame& frame, int number);

  // At most this many bytes of drawn frames are kept.
  static constexpr std::size_t kFrameBytesKept = 8u << 20;

 private:
  void draw(const RgbaFrame& frame, int number = -1);
  void forget_frames();
  static void redraw_after_resize(bool picture_was_shown);
  TerminalPicture renderer_;
  CellRect where_{};
  RgbaFrame last_;  // what is on the screen, for a redraw
  std::vector<std::string> frame_bytes_;  // by frame number, empty: not kept
  std::size_t frame_bytes_kept_ = 0;
  int kept_top_ = 0, kept_left_ = 0;  // where the console sat in the terminal for them

};

}  // namespace picture
