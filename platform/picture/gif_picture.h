// A GIF picture or animation, decoded by giflib, and the composition of its
// frames onto one canvas: each frame drawn at its place with its own or the
// global palette and its transparent colour, after the previous frame's
// disposal (keep, clear to the background, or restore what was there).
// The frames stay as giflib's colour indexes; only the canvas is RGBA, so an
// animation costs one byte per pixel per frame and one canvas.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "gif_scan.h"
#include "rgba_frame.h"

struct GifFileType;

namespace picture {

class GifPicture {
 public:
  GifPicture();
  ~GifPicture();
  GifPicture(const GifPicture&) = delete;
  GifPicture& operator=(const GifPicture&) = delete;

  // False, with a message, for a file that is not a whole, decodable GIF.
  bool open(std::vector<uint8_t> data, std::string& error);
  bool load(const std::string& path, std::string& error);

  const GifInfo& info() const { return info_; }
  int width() const { return info_.width; }
  int height() const { return info_.height; }
  int frame_count() const;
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
    int left = 0, top = 0, width = 0, height = 0;
    int disposal = 0;
    int transparent = -1;
    int delay_ms = 0;
  };
  void dispose_previous();
  // What "background" means for a frame: the screen's background colour,
  // or transparency when the frame has a transparent colour (or the
  // background index is not in the global table).
  uint32_t background_for(const Frame& f) const;
  void fill(int x0, int y0, int x1, int y1, uint32_t rgba);
  void draw(int index);

  struct GifCloser {
    void operator()(GifFileType* gif) const;
  };
  std::unique_ptr<GifFileType, GifCloser> gif_;
  GifInfo info_;
  std::vector<Frame> frames_;
  RgbaFrame canvas_;
  RgbaFrame saved_;  // the area under a frame that is disposed by restoring it
  int current_ = -1;
};

}  // namespace picture
