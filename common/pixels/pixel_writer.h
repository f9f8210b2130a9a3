// The console's screen as pixels: a screen sink that notes which cells
// changed, and at each frame draws them with the VGA font and sends them as
// kitty images or sixel, the cursor as VGA's blinking underline. A frame is
// made where the text writer would flush (before a key wait, before a child
// starts, at the end) and when a blink phase turns during a key wait; a
// stream that flushes byte by byte (a paced "type") flushes at most once a
// stream frame instead.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "common/segment/pixel_state.h"
#include "common/screen/screen.h"
#include "common/pixels/screen_place.h"
#include "common/pixels/screen_raster.h"
#include "common/segment/segment.h"
#include "common/terminal/terminal_writer.h"
#include "common/pixels/vga_font.h"

namespace pixel {

// VGA blinks at its frame rate (70 Hz) divided: the cursor every 8 frames,
// blinking characters every 16.
constexpr int kCursorPhaseMs = 8 * 1000 / 70;
constexpr int kBlinkPhaseMs = 16 * 1000 / 70;
// While a stream arrives byte by byte, the screen goes out at most 30 times
// a second: smooth to the eye, where an image for every byte would cost
// more than a hundred bytes of image for each byte of the stream.
constexpr long long kStreamFrameNs = 1000000000LL / 30;

class Writer final : public screen::Sink {
 public:
  Writer(segment::Segment* seg, terminal::Writer& out, const vga::Font& font);

  void cell_changed(int row, int col) override { mark(row, col, 1); }
  void cells_changed(int row, int col, int count) override { mark(row, col, count); }
  void scrolled_up() override { mark_all(); }
  void cleared() override;
  void bell() override { out_.emit("\a"); }

  // The owner, once the terminal is set up: its cursor hidden, the whole
  // screen sent at the first frame.
  void start();
  // Sends what changed since the last frame, with the cursor's state now.
  void frame();
  void frame_at(long long now_ms);  // the same at a given time (tests)
  // The whole screen again: now (after a resize or a picture), or at the
  // next frame (iCE colours or the letter spacing changed).
  void repaint();
  void repaint_later() { st_.whole_pending = 1; }
  // A picture's bytes, after what is pending; the screen is left as the
  // picture made it until a cell changes.
  void raw(std::string_view bytes);
  void set_cursor_visible(bool visible);
  // Frames of a stream: each changed rectangle is an image of its own,
  // taking in no earlier one beside it (which a stream would send again
  // and again as it grows).
  void set_streaming(bool on) { streaming_ = on; }
  // Milliseconds to the next blink phase that changes what is shown, -1
  // when nothing on screen blinks.
  int ms_to_blink() const;
  int ms_to_blink_at(long long now_ms) const;
  // At the end (or when the program turns to text): the terminal's images
  // of the screen go.
  void finish();

  // Bytes sent by frames so far (benchmarks).
  std::size_t bytes_sent() const { return bytes_sent_; }

 private:
  void mark(int row, int col, int count);
  void mark_all();
  bool any_blinking() const;
  vga::RasterStyle style(bool with_cursor) const;
  Place place_now() const;
  bool scaled() const { return st_.cell_width > 0 && st_.cell_height > 0; }
  void send_whole();
  void send_rect(vga::CellRect rect);
  void send_sixel(const vga::CellRect* rects, int count);
  void send_kitty_cursor(bool shown);
  void move_to(int row, int col);
  void place_kitty(const vga::CellRect& rect, uint32_t id, int layer);
  void render(const vga::CellRect& rect, bool with_cursor);
  // The window pixels that show `rect`, and those pixels drawn into `out`
  // at (x, y) of it.
  void window_span(const vga::CellRect& rect, int* x0, int* y0, int* x1, int* y1) const;
  void scale_into(const vga::CellRect& rect, vga::IndexedImage* out, int x, int y);
  void emit(const std::string& bytes);

  segment::Segment* seg_;
  State& st_;
  terminal::Writer& out_;
  const vga::Font& font_;
  bool dirty_[screen::kRows][screen::kCols] = {};
  bool any_dirty_ = false;
  bool streaming_ = false;
  std::size_t bytes_sent_ = 0;
  Scaling scaling_;
  // Scratch, kept between frames so that a frame allocates nothing new.
  vga::IndexedImage cells_, scaled_;
  std::string encoded_, bytes_;
};

// The owner's choice, made once after the terminal was asked: the mode goes
// into the segment with its reason, and the cell size for sixel.
void choose_mode(segment::Segment* seg, int out_fd);

}  // namespace pixel
