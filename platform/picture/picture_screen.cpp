#include "picture_screen.h"

#include "console.h"

extern char** environ;

namespace picture {

PictureScreen::PictureScreen(GraphicsMode mode) : renderer_(mode) {}
PictureScreen::PictureScreen() : renderer_(graphics_mode_for(environ, console::caps())) {}

void PictureScreen::show(const RgbaFrame& frame) {
  console::set_cursor_visible(false);
  console::set_attr(0x07);
  console::clear();
  where_ = renderer_.place(frame.width, frame.height);
  draw(frame);
}

void PictureScreen::update(const RgbaFrame& frame) {
  CellRect r = renderer_.place(frame.width, frame.height);
  if (!(r == where_)) {
    show(frame);
    return;
  }
  draw(frame);
}

void PictureScreen::draw(const RgbaFrame& frame) {
  const std::string& bytes = renderer_.render(frame, where_);
  if (bytes.empty()) return;
  console::raw_output(bytes);
  console::mark_overdrawn(where_.top, where_.left, where_.bottom(), where_.right());
  console::flush();
}

}  // namespace picture
