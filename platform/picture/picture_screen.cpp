#include "picture_screen.h"

#include "console.h"

extern char** environ;

namespace picture {
namespace {
PictureScreen* g_listening = nullptr;
}  // namespace

PictureScreen::PictureScreen(GraphicsMode mode) : renderer_(mode) {
  g_listening = this;
  console::set_repaint_listener(redraw_after_resize);
}
PictureScreen::PictureScreen() : PictureScreen(graphics_mode_for(environ, console::caps())) {}

PictureScreen::~PictureScreen() {
  if (g_listening != this) return;
  g_listening = nullptr;
  console::set_repaint_listener(nullptr);
}

void PictureScreen::redraw_after_resize(bool picture_was_shown) {
  if (!picture_was_shown || !g_listening || g_listening->last_.width <= 0) return;
  PictureScreen& s = *g_listening;
  s.draw(s.last_);
}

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
  if (&frame != &last_) last_ = frame;
  console::flush();  // a resize seen now is handled before the bytes are made
  const std::string& bytes = renderer_.render(frame, where_);
  if (bytes.empty()) return;
  console::raw_output(bytes);
  console::mark_overdrawn(where_.top, where_.left, where_.bottom(), where_.right());
  console::flush();
}

}  // namespace picture
