// Our decoder of FLI and FLC animations (8 bits per pixel): the 128-byte
// header, then frames of chunks that change the palette or the pixels of
// one canvas that every frame builds on. Every read is bounds-checked; a
// damaged file ends the animation with a message saying what is wrong,
// never with a read outside the file or the canvas.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "rgba_frame.h"

namespace picture {

struct Rgb {
  uint8_t r = 0, g = 0, b = 0;
  bool operator==(const Rgb&) const = default;
};

// The chunk types a frame may hold.
enum FliChunk : uint16_t {
  kFliColor256 = 4,   // palette, 8 bits per component (FLC)
  kFliDeltaFlc = 7,   // word-oriented delta, with line skips (FLC)
  kFliColor64 = 11,   // palette, 6 bits per component (FLI)
  kFliDeltaFli = 12,  // byte-oriented delta of a band of lines (FLI)
  kFliBlack = 13,     // every pixel colour 0
  kFliByteRun = 15,   // whole picture, run-length coded lines
  kFliCopy = 16,      // whole picture, uncompressed
};

class FliAnimation {
 public:
  enum class Step { Frame, End, Damaged };

  // Takes a whole file. False, with a message, for anything that is not an
  // 8-bit FLI or FLC animation of a sensible size with at least one frame.
  bool open(std::vector<uint8_t> file, std::string& error);
  bool load(const std::string& path, std::string& error);

  int width() const { return width_; }
  int height() const { return height_; }
  bool is_flc() const { return flc_; }
  // Frames of the animation as the header counts them; the file may hold
  // one more, the ring frame that leads from the last frame back to the first.
  int frame_count() const { return frame_count_; }

  // Decodes the next frame into the canvas. End after the last frame (the
  // ring frame included); Damaged with a message when the file ends before
  // its last frame or a frame or chunk is malformed. A file that ends
  // inside its last frame gives that frame with the chunks that are whole.
  Step next(std::string& error);
  // The frame decoded last was cut short by the end of the file.
  bool cut_short() const { return cut_short_; }
  int frames_decoded() const { return decoded_; }
  // How long the frame decoded last stays on the screen, in microseconds.
  long delay_us() const { return frame_delay_us_; }

  const std::vector<uint8_t>& indexes() const { return canvas_; }
  const std::array<Rgb, 256>& palette() const { return palette_; }
  void to_rgba(RgbaFrame& out) const;
  void to_rgb(std::vector<uint8_t>& out) const;  // width * height * 3

 private:
  std::vector<uint8_t> file_;
  std::size_t pos_ = 0;
  int width_ = 0, height_ = 0;
  bool flc_ = false;
  int frame_count_ = 0;
  int decoded_ = 0;
  long header_delay_us_ = 0;
  long frame_delay_us_ = 0;
  bool cut_short_ = false;
  std::vector<uint8_t> canvas_;
  std::array<Rgb, 256> palette_{};
};

}  // namespace picture
