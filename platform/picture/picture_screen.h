// Pictures on the console: the frame's bytes go to the terminal through the
// console (after what it has pending), and the console learns that its
// cells were drawn over, so whatever is drawn next (a list, a restored
// screen) puts the text right again.
#pragma once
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

 private:
  void draw(const RgbaFrame& frame);
  static void redraw_after_resize(bool picture_was_shown);
  TerminalPicture renderer_;
  CellRect where_{};
  RgbaFrame last_;  // what is on the screen, for a redraw

};

}  // namespace picture
