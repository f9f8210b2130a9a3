// FLI/FLC decoding: the frame walk and one routine per chunk type. Chunk
// routines read only through a ByteReader over their own chunk and write
// only after checking the position against the canvas, so a chunk that
// lies about its contents is reported instead of followed.
#include "fli_decoder.h"

#include "file_bytes.h"

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>

#include "byte_reader.h"

namespace picture {
namespace {

constexpr uint16_t kMagicFli = 0xAF11;
constexpr uint16_t kMagicFlc = 0xAF12;
constexpr uint16_t kFrameType = 0xF1FA;
constexpr std::size_t kHeaderSize = 128;
constexpr std::size_t kFrameHeaderSize = 16;
constexpr std::size_t kChunkHeaderSize = 6;
// No frame stays longer than a minute, whatever a header says.
constexpr uint32_t kMaxDelayMs = 60000;
constexpr long kMaxDelayUs = kMaxDelayMs * 1000L;

// Decodes one chunk's payload into the canvas. Gives an empty text when
// fine, otherwise what is wrong.
class ChunkDecoder {
 public:
  ChunkDecoder(std::vector<uint8_t>& canvas, std::array<Rgb, 256>& palette, int width, int height)
      : canvas_(canvas), palette_(palette), w_(width), h_(height) {}

  const char* decode(uint16_t type, ByteReader r) {
    switch (type) {
      case kFliColor256: return palette(r, false);
      case kFliColor64: return palette(r, true);
      case kFliDeltaFlc: return delta_flc(r);
      case kFliDeltaFli: return delta_fli(r);
      case kFliBlack: std::memset(canvas_.data(), 0, canvas_.size()); return nullptr;
      case kFliByteRun: return byte_run(r);
      case kFliCopy: return copy(r);
      default: return nullptr;  // postage stamps and the like: not ours to show
    }
  }

 private:
  uint8_t* row(int y) { return canvas_.data() + static_cast<std::size_t>(y) * w_; }

  const char* palette(ByteReader& r, bool six_bit) {
    uint16_t packets;
    if (!r.u16(packets)) return "palette chunk too short";
    int index = 0;
    for (int p = 0; p < packets; ++p) {
      uint8_t skip, count;
      if (!r.u8(skip) || !r.u8(count)) return "palette data ends early";
      index += skip;
      int n = count == 0 ? 256 : count;
      if (index + n > 256) return "palette changes run past colour 255";
      for (int i = 0; i < n; ++i, ++index) {
        uint8_t c[3];
        if (!r.u8(c[0]) || !r.u8(c[1]) || !r.u8(c[2])) return "palette data ends early";
        if (six_bit) {
          for (uint8_t& v : c) v = static_cast<uint8_t>(((v & 63) << 2) | ((v & 63) >> 4));
        }
        palette_[index] = {c[0], c[1], c[2]};
      }
    }
    return nullptr;
  }

  // Lines of packets: a count above zero repeats the next byte, one below
  // zero copies that many bytes; zero means nothing and cannot be right.
  // The packet count byte of each line is not relied on (it overflows on
  // wide pictures); the width is.
  const char* byte_run(ByteReader& r) {
    for (int y = 0; y < h_; ++y) {
      uint8_t ignored;
      if (!r.u8(ignored)) return "run-length data ends early";
      uint8_t* line = row(y);
      int x = 0;
      while (x < w_) {
        int8_t count;
        if (!r.i8(count)) return "run-length data ends early";
        if (count > 0) {
          uint8_t v;
          if (!r.u8(v)) return "run-length data ends early";
          if (count > w_ - x) return "run-length data runs past the end of a line";
          std::memset(line + x, v, count);
          x += count;
        } else if (count == 0) {
          return "run-length data holds a packet of length 0";
        } else {
          int n = -count;
          std::span<const uint8_t> src;
          if (n > w_ - x) return "run-length data runs past the end of a line";
          if (!r.bytes(n, src)) return "run-length data ends early";
          std::memcpy(line + x, src.data(), n);
          x += n;
        }
      }
    }
    return nullptr;
  }

  // A band of changed lines; in each, packets of a column skip and a count:
  // above zero copies that many bytes, below zero repeats one byte, and
  // zero only skips.
  const char* delta_fli(ByteReader& r) {
    uint16_t first, lines;
    if (!r.u16(first) || !r.u16(lines)) return "delta chunk too short";
    if (first + lines > h_) return "delta lines run past the bottom of the picture";
    for (int y = first; y < first + lines; ++y) {
      uint8_t packets;
      if (!r.u8(packets)) return "delta data ends early";
      uint8_t* line = row(y);
      int x = 0;
      for (int p = 0; p < packets; ++p) {
        uint8_t skip;
        int8_t count;
        if (!r.u8(skip) || !r.i8(count)) return "delta data ends early";
        x += skip;
        if (count > 0) {
          std::span<const uint8_t> src;
          if (x > w_ || count > w_ - x) return "delta data runs past the end of a line";
          if (!r.bytes(count, src)) return "delta data ends early";
          std::memcpy(line + x, src.data(), count);
          x += count;
        } else if (count < 0) {
          int n = -count;
          uint8_t v;
          if (!r.u8(v)) return "delta data ends early";
          if (x > w_ || n > w_ - x) return "delta data runs past the end of a line";
          std::memset(line + x, v, n);
          x += n;
        }
      }
    }
    return nullptr;
  }

  // Lines of word packets. Each line opens with words whose two top bits
  // say: 11 skip lines, 10 the last pixel of the line, 00 the packet count.
  const char* delta_flc(ByteReader& r) {
    uint16_t lines;
    if (!r.u16(lines)) return "delta chunk too short";
    int y = 0;
    for (int l = 0; l < lines; ++l) {
      uint16_t word;
      bool has_last = false;
      uint8_t last = 0;
      for (;;) {
        if (!r.u16(word)) return "delta data ends early";
        uint16_t op = word & 0xC000;
        if (op == 0xC000) {
          y += 0x10000 - word;  // the negative count of lines to skip
          if (y > h_) return "delta lines run past the bottom of the picture";
        } else if (op == 0x8000) {
          has_last = true;
          last = static_cast<uint8_t>(word & 0xFF);
        } else if (op == 0x4000) {
          return "delta data holds an undefined opcode";
        } else {
          break;
        }
      }
      if (y >= h_) return "delta lines run past the bottom of the picture";
      uint8_t* line = row(y);
      int x = 0;
      for (int p = 0; p < word; ++p) {
        uint8_t skip;
        int8_t count;
        if (!r.u8(skip) || !r.i8(count)) return "delta data ends early";
        x += skip;
        if (count > 0) {
          int n = 2 * count;
          std::span<const uint8_t> src;
          if (x > w_ || n > w_ - x) return "delta data runs past the end of a line";
          if (!r.bytes(n, src)) return "delta data ends early";
          std::memcpy(line + x, src.data(), n);
          x += n;
        } else if (count < 0) {
          int n = -count;
          uint8_t pair[2];
          if (!r.u8(pair[0]) || !r.u8(pair[1])) return "delta data ends early";
          if (x > w_ || 2 * n > w_ - x) return "delta data runs past the end of a line";
          for (int i = 0; i < n; ++i, x += 2) {
            line[x] = pair[0];
            line[x + 1] = pair[1];
          }
        }
      }
      if (has_last) line[w_ - 1] = last;
      ++y;
    }
    return nullptr;
  }

  const char* copy(ByteReader& r) {
    std::span<const uint8_t> src;
    if (!r.bytes(canvas_.size(), src)) return "uncompressed frame is shorter than the picture";
    std::memcpy(canvas_.data(), src.data(), canvas_.size());
    return nullptr;
  }

  std::vector<uint8_t>& canvas_;
  std::array<Rgb, 256>& palette_;
  int w_, h_;
};

}  // namespace

bool FliAnimation::load(const std::string& path, std::string& error) {
  std::vector<uint8_t> data;
  if (!read_file_bytes(path, data, error)) return false;
  return open(std::move(data), error);
}

bool FliAnimation::open(std::vector<uint8_t> file, std::string& error) {
  *this = FliAnimation();
  file_ = std::move(file);
  ByteReader r(file_);
  uint32_t size;
  uint16_t magic, frames, width, height, depth, flags;
  if (!r.u32(size) || !r.u16(magic) || !r.u16(frames) || !r.u16(width) || !r.u16(height) ||
      !r.u16(depth) || !r.u16(flags) || file_.size() < kHeaderSize) {
    error = "too short for an FLI or FLC animation";
    return false;
  }
  if (magic != kMagicFli && magic != kMagicFlc) {
    error = "not an FLI or FLC animation";
    return false;
  }
  flc_ = magic == kMagicFlc;
  if (depth != 8 && depth != 0) {
    error = "colour depth " + std::to_string(depth) + " is not played (only 8 bits per pixel)";
    return false;
  }
  if (width == 0 || height == 0 || static_cast<long long>(width) * height > kMaxPicturePixels) {
    error = "picture size " + std::to_string(width) + "x" + std::to_string(height) + " is not valid";
    return false;
  }
  if (frames == 0) {
    error = "the animation has no frames";
    return false;
  }
  long speed;
  if (flc_) {
    uint32_t ms = 0;
    r.u32(ms);
    speed = ms > kMaxDelayMs ? kMaxDelayUs : static_cast<long>(ms) * 1000;
  } else {
    uint16_t jiffies = 0;
    r.u16(jiffies);
    speed = std::min(jiffies * 1000000L / 70, kMaxDelayUs);  // FLI speeds count 1/70 s
  }
  header_delay_us_ = speed > 0 ? speed : 1000000L / 70;
  frame_delay_us_ = header_delay_us_;
  width_ = width;
  height_ = height;
  frame_count_ = frames;
  canvas_.assign(static_cast<std::size_t>(width) * height, 0);
  pos_ = kHeaderSize;
  return true;
}

FliAnimation::Step FliAnimation::next(std::string& error) {
  if (decoded_ > frame_count_) return Step::End;  // past the ring frame
  const int number = decoded_ + 1;
  auto damaged = [&](const std::string& what) {
    error = "frame " + std::to_string(number) + ": " + what;
    decoded_ = frame_count_ + 1;  // nothing after a damaged frame is played
    return Step::Damaged;
  };
  ByteReader file(file_);
  for (;;) {
    if (file_.size() - pos_ < kFrameHeaderSize) {
      if (decoded_ >= frame_count_) return Step::End;  // no ring frame: fine
      return damaged("the file ends after " + std::to_string(decoded_) + " of " +
                     std::to_string(frame_count_) + " frames");
    }
    file.seek(pos_);
    uint32_t size = 0;
    uint16_t type = 0;
    file.u32(size);
    file.u16(type);
    if (size < kChunkHeaderSize) return damaged("bad frame size");
    if (type == kFrameType) break;
    if (size > file_.size() - pos_) return damaged("the frame runs past the end of the file");
    pos_ += size;  // a prefix or other non-frame chunk: skipped
  }
  file.seek(pos_);
  uint32_t frame_size = 0;
  file.u32(frame_size);
  if (frame_size < kFrameHeaderSize) return damaged("bad frame size");
  // A file that ends inside its last frame (or the ring frame) is nearly
  // right: that frame shows the chunks that are whole. Ending inside an
  // earlier frame means frames are missing, and that is damage.
  const std::size_t available = file_.size() - pos_;
  const bool cut = frame_size > available;
  if (cut && number < frame_count_) return damaged("the frame runs past the end of the file");
  ByteReader frame;
  file.seek(pos_);
  file.sub(cut ? available : frame_size, frame);
  pos_ += cut ? available : frame_size;
  uint16_t chunks = 0, delay_ms = 0;
  frame.skip(6);
  frame.u16(chunks);
  frame.u16(delay_ms);
  frame.skip(6);
  ChunkDecoder decoder(canvas_, palette_, width_, height_);
  for (int c = 0; c < chunks; ++c) {
    // What the frame's own size leaves for this chunk; in a cut frame the
    // file holds less.
    const std::size_t declared_left = frame_size - frame.offset();
    uint32_t chunk_size = 0;
    uint16_t chunk_type = 0;
    if (declared_left < kChunkHeaderSize)
      return damaged("chunk " + std::to_string(c + 1) + " of " + std::to_string(chunks) +
                     " runs past the frame");
    if (!frame.u32(chunk_size) || !frame.u16(chunk_type)) break;  // the cut falls in a chunk header
    if (chunk_size < kChunkHeaderSize || chunk_size > declared_left)
      return damaged("chunk of type " + std::to_string(chunk_type) +
                     (chunk_size < kChunkHeaderSize ? " has a bad size" : " runs past the frame"));
    if (chunk_size - kChunkHeaderSize > frame.remaining()) break;  // the chunk the file ends in
    ByteReader payload;
    frame.sub(chunk_size - kChunkHeaderSize, payload);
    if (const char* fault = decoder.decode(chunk_type, payload))
      return damaged("chunk of type " + std::to_string(chunk_type) + ": " + fault);
  }
  cut_short_ = cut;
  frame_delay_us_ = flc_ && delay_ms != 0 ? std::min(delay_ms * 1000L, kMaxDelayUs) : header_delay_us_;
  ++decoded_;
  return Step::Frame;
}

void FliAnimation::to_rgba(RgbaFrame& out) const {
  if (out.width != width_ || out.height != height_) out.resize(width_, height_);
  uint8_t* p = out.pixels.data();
  for (uint8_t index : canvas_) {
    const Rgb& c = palette_[index];
    *p++ = c.r;
    *p++ = c.g;
    *p++ = c.b;
    *p++ = 255;
  }
}

void FliAnimation::to_rgb(std::vector<uint8_t>& out) const {
  out.resize(canvas_.size() * 3);
  uint8_t* p = out.data();
  for (uint8_t index : canvas_) {
    const Rgb& c = palette_[index];
    *p++ = c.r;
    *p++ = c.g;
    *p++ = c.b;
  }
}

}  // namespace picture
