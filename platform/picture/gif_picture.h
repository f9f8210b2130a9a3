// A GIF picture or animation, and the composition of its frames onto one
// canvas: each frame drawn at its place with its own or the global palette
// and its transparent colour, after the previous frame's disposal (keep,
// clear to the background, or restore what was there). A frame's pixels
// are decoded when it is first drawn, so the first frame shows without
// waiting for the rest; decoded frames stay as colour indexes (one byte a
// pixel) for the next time round, and only the canvas is RGBA.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "gif_scan.h"
#include "rgba_frame.h"

namespace picture {

// The disposal methods of a graphics control block.
constexpr int kDisposeBackground = 2, kDisposePrevious = 3;

class GifPicture {
 public:
  GifPicture() = default;
  GifPicture(const GifPicture&) = delete;
  GifPicture& operator=(const GifPicture&) = delete;

  // False, with a message, for a file that is not a whole GIF whose first
  // picture decodes. A later picture that does not decode ends the
  // animation before it.
  bool open(std::vector<uint8_t> data, std::string& error);
  bool load(const std::string& path, std::string& error);

  const GifInfo& info() const { return info_; }
  int width() const { return info_.width; }
  int height() const { return info_.height; }
  int frame_count() const;  // may shrink when a later picture turns out damaged
  // How long frame i stays on the screen: its delay, or 100 ms when it
  // gives none (as a delay of 0 or 1 hundredth is shown everywhere).
  int delay_ms(int frame) const;

  // Back to before the first frame: the screen in the background colour
  // (transparent when the first frame has a transparent colour).
  void rewind();
  // Composes the next frame onto the canvas; false after the last one.
  bool next_frame();
  int current_frame() const { return current_; }  // -1 before the first
  const RgbaFrame& canvas() const { return canvas_; }

 private:
  struct Frame {
    GifFrameRecord where;
    std::vector<uint8_t> pixels;  // colour indexes in row order, once decoded
    bool decoded = false;
  };
  bool decode(int index);
  void dispose_previous();
  // What "background" means for a frame: the screen's background colour,
  // or transparency when the frame has a transparent colour (or the
  // background index is not in the global table).
  uint32_t background_for(const Frame& f) const;
  void fill(int x0, int y0, int x1, int y1, uint32_t rgba);
  void draw(int index);

  std::vector<uint8_t> data_;
  GifInfo info_;
  std::size_t global_table_ = 0;  // offset of the global colour table, 0 none
  int global_colours_ = 0;
  int background_index_ = 0;
  std::vector<Frame> frames_;
  RgbaFrame canvas_;
  RgbaFrame saved_;  // the area under a frame that is disposed by restoring it
  int current_ = -1;
};

}  // namespace picture
