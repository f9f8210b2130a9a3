#include "picture_screen.h"

#include "common/console/console.h"
#include "common/terminal/terminal_geometry.h"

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
  // As it was drawn: the bytes kept are still right, unless the cells
  // themselves changed size.
  if (s.renderer_.remeasure_cells()) s.forget_frames();
  s.draw(s.last_);
}

void PictureScreen::forget_frames() {
  frame_bytes_.clear();
  frame_bytes_kept_ = 0;
}

void PictureScreen::show(const RgbaFrame& frame) {
  forget_frames();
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

void PictureScreen::update_frame(const RgbaFrame& frame, int number) {
  CellRect r = renderer_.place(frame.width, frame.height);
  if (!(r == where_)) {
    show(frame);
    return;
  }
  draw(frame, number);
}

void PictureScreen::draw(const RgbaFrame& frame, int number) {
  if (&frame != &last_) last_ = frame;
  console::flush();  // a resize seen now is handled before the bytes are made
  // The kept bytes place the picture where the console sat in the terminal.
  const terminal::Geometry& g = terminal::geometry();
  if (g.top != kept_top_ || g.left != kept_left_) {
    forget_frames();
    kept_top_ = g.top;
    kept_left_ = g.left;
  }
  const bool numbered = number >= 0 && number < (1 << 16);
  if (numbered && static_cast<std::size_t>(number) < frame_bytes_.size() && !frame_bytes_[number].empty()) {
    console::raw_output(frame_bytes_[number]);
    console::mark_overdrawn(where_.top, where_.left, where_.bottom(), where_.right());
    console::flush();
    return;
  }
  const std::string& bytes = renderer_.render(frame, where_);
  if (bytes.empty()) return;
  if (numbered && frame_bytes_kept_ + bytes.size() <= kFrameBytesKept) {
    if (frame_bytes_.size() <= static_cast<std::size_t>(number)) frame_bytes_.resize(number + 1);
    frame_bytes_[number] = bytes;
    frame_bytes_kept_ += bytes.size();
  }
  console::raw_output(bytes);
  console::mark_overdrawn(where_.top, where_.left, where_.bottom(), where_.right());
  console::flush();
}

}  // namespace picture
