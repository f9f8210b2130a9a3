// The block walk of gif_scan finds every picture and checks the blocks are
// whole and the sizes sane; gif_lzw decodes a picture's data when it is
// first drawn; here the frames are composed.
#include "gif_picture.h"

#include "file_bytes.h"
#include "gif_lzw.h"

#include <algorithm>
#include <cstring>

namespace picture {

bool GifPicture::load(const std::string& path, std::string& error) {
  std::vector<uint8_t> data;
  if (!read_file_bytes(path, data, error)) return false;
  return open(std::move(data), error);
}

bool GifPicture::open(std::vector<uint8_t> data, std::string& error) {
  frames_.clear();
  current_ = -1;
  data_.clear();
  std::vector<GifFrameRecord> records;
  if (!scan_gif(data, info_, error, &records)) return false;
  data_ = std::move(data);
  const uint8_t packed = data_[10];
  global_table_ = packed & 0x80 ? 13 : 0;
  global_colours_ = packed & 0x80 ? 2 << (packed & 7) : 0;
  background_index_ = data_[11];
  frames_.resize(records.size());
  for (std::size_t i = 0; i < records.size(); ++i) frames_[i].where = records[i];
  // The first picture must show; the others are decoded as they come.
  if (!decode(0)) {
    error = "damaged picture data";
    frames_.clear();
    data_.clear();
    return false;
  }
  canvas_.resize(info_.width, info_.height);
  rewind();
  return true;
}

bool GifPicture::decode(int index) {
  Frame& f = frames_[index];
  if (f.decoded) return true;
  const GifFrameRecord& w = f.where;
  std::vector<uint8_t> raw(static_cast<std::size_t>(w.width) * w.height);
  if (!decode_gif_lzw(std::span<const uint8_t>(data_).subspan(w.data), raw)) return false;
  if (!w.interlaced) {
    f.pixels = std::move(raw);
  } else {
    // Rows in four passes: every 8th from 0, every 8th from 4, every 4th
    // from 2, every 2nd from 1.
    f.pixels.resize(raw.size());
    static const int kStart[] = {0, 4, 2, 1}, kStep[] = {8, 8, 4, 2};
    std::size_t row = 0;
    for (int pass = 0; pass < 4; ++pass)
      for (int y = kStart[pass]; y < w.height; y += kStep[pass], ++row)
        std::memcpy(&f.pixels[static_cast<std::size_t>(y) * w.width], &raw[row * w.width],
                    static_cast<std::size_t>(w.width));
  }
  f.decoded = true;
  return true;
}

int GifPicture::frame_count() const { return static_cast<int>(frames_.size()); }

int GifPicture::delay_ms(int frame) const {
  int d = frames_.at(frame).where.delay_cs * 10;
  return d <= 10 ? 100 : d;
}

void GifPicture::rewind() {
  current_ = -1;
  if (!frames_.empty()) fill(0, 0, canvas_.width, canvas_.height, background_for(frames_.front()));
}

uint32_t GifPicture::background_for(const Frame& f) const {
  if (!global_table_ || f.where.transparent >= 0 || background_index_ >= global_colours_) return 0;
  const uint8_t* c = &data_[global_table_ + 3u * background_index_];
  return static_cast<uint32_t>(c[0]) | c[1] << 8 | c[2] << 16 | 0xFFu << 24;
}

void GifPicture::fill(int x0, int y0, int x1, int y1, uint32_t rgba) {
  for (int y = y0; y < y1; ++y) {
    uint8_t* p = canvas_.at(x0, y);
    for (int x = x0; x < x1; ++x, p += 4) {
      p[0] = static_cast<uint8_t>(rgba);
      p[1] = static_cast<uint8_t>(rgba >> 8);
      p[2] = static_cast<uint8_t>(rgba >> 16);
      p[3] = static_cast<uint8_t>(rgba >> 24);
    }
  }
}

bool GifPicture::next_frame() {
  if (data_.empty() || current_ + 1 >= frame_count()) return false;
  if (!decode(current_ + 1)) {
    // A damaged picture ends the animation: what came before it plays.
    frames_.resize(static_cast<std::size_t>(current_ + 1));
    return false;
  }
  if (current_ >= 0) dispose_previous();
  ++current_;
  const Frame& f = frames_[current_];
  if (f.where.disposal == kDisposePrevious) {
    // Keep what lies under the frame, to put it back afterwards.
    saved_ = canvas_;
  }
  draw(current_);
  return true;
}

void GifPicture::dispose_previous() {
  const GifFrameRecord& f = frames_[current_].where;
  const int x0 = std::min(f.left, canvas_.width), x1 = std::min(f.left + f.width, canvas_.width);
  const int y0 = std::min(f.top, canvas_.height), y1 = std::min(f.top + f.height, canvas_.height);
  if (f.disposal == kDisposeBackground) {
    fill(x0, y0, x1, y1, background_for(frames_[current_]));
  } else if (f.disposal == kDisposePrevious && saved_.width == canvas_.width) {
    for (int y = y0; y < y1; ++y) std::memcpy(canvas_.at(x0, y), saved_.at(x0, y), (x1 - x0) * 4u);
  }
}

void GifPicture::draw(int index) {
  const Frame& frame = frames_[index];
  const GifFrameRecord& f = frame.where;
  const uint8_t* map = f.colour_table ? &data_[f.colour_table] : global_table_ ? &data_[global_table_] : nullptr;
  const int colours = f.colour_table ? f.colours : global_colours_;
  const int x1 = std::min(f.left + f.width, canvas_.width);
  const int y1 = std::min(f.top + f.height, canvas_.height);
  for (int y = f.top; y < y1; ++y) {
    const uint8_t* src = &frame.pixels[static_cast<std::size_t>(y - f.top) * f.width];
    uint8_t* dst = canvas_.at(0, y);
    for (int x = f.left; x < x1; ++x) {
      const int c = src[x - f.left];
      if (c == f.transparent) continue;
      uint8_t* p = dst + x * 4;
      if (map && c < colours) {
        p[0] = map[3 * c];
        p[1] = map[3 * c + 1];
        p[2] = map[3 * c + 2];
      } else {
        p[0] = p[1] = p[2] = 0;  // an index past the table: black
      }
      p[3] = 255;
    }
  }
}

}  // namespace picture
