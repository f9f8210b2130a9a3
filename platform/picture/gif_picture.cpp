// giflib does the decoding (DGifSlurp, from memory, interlaced pictures put
// in row order); we compose. The block walk of gif_scan runs first, so
// giflib only sees a stream whose blocks are whole and whose sizes are sane.
#include "gif_picture.h"

#include "file_bytes.h"

#include <gif_lib.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>

namespace picture {
namespace {

// giflib reads through this: the checked stream, then a trailer if the
// file lacked one.
struct MemoryStream {
  const uint8_t* data;
  std::size_t size;
  std::size_t pos = 0;
};

int read_memory(GifFileType* gif, GifByteType* out, int length) {
  auto* s = static_cast<MemoryStream*>(gif->UserData);
  int n = 0;
  while (n < length) {
    if (s->pos < s->size) {
      out[n++] = s->data[s->pos++];
    } else if (s->pos == s->size) {
      out[n++] = 0x3B;
      ++s->pos;
    } else {
      break;
    }
  }
  return n;
}

std::string gif_error_text(int code) {
  switch (code) {
    case D_GIF_ERR_READ_FAILED: return "truncated file";
    case D_GIF_ERR_NOT_GIF_FILE: return "not a GIF picture";
    case D_GIF_ERR_NO_SCRN_DSCR:
    case D_GIF_ERR_NO_IMAG_DSCR: return "damaged file (descriptor missing)";
    case D_GIF_ERR_NOT_ENOUGH_MEM: return "not enough memory for the picture";
    case D_GIF_ERR_IMAGE_DEFECT:
    case D_GIF_ERR_DATA_TOO_BIG:
    case D_GIF_ERR_EOF_TOO_SOON: return "damaged picture data";
    default: {
      const char* text = GifErrorString(code);
      return text ? std::string("damaged file (") + text + ")" : "damaged file";
    }
  }
}

}  // namespace

void GifPicture::GifCloser::operator()(GifFileType* gif) const {
  int ignored;
  DGifCloseFile(gif, &ignored);
}

GifPicture::GifPicture() = default;
GifPicture::~GifPicture() = default;

bool GifPicture::load(const std::string& path, std::string& error) {
  std::vector<uint8_t> data;
  if (!read_file_bytes(path, data, error)) return false;
  return open(std::move(data), error);
}

bool GifPicture::open(std::vector<uint8_t> data, std::string& error) {
  gif_.reset();
  frames_.clear();
  current_ = -1;
  if (!scan_gif(data, info_, error)) return false;

  MemoryStream stream{data.data(), info_.stream_end};
  int code = 0;
  GifFileType* gif = DGifOpen(&stream, read_memory, &code);
  if (!gif) {
    error = gif_error_text(code);
    return false;
  }
  gif_.reset(gif);
  if (DGifSlurp(gif) != GIF_OK) {
    error = gif_error_text(gif->Error);
    gif_.reset();
    return false;
  }
  if (gif->ImageCount <= 0) {
    error = "the file holds no picture";
    gif_.reset();
    return false;
  }
  // The pixels are in giflib's hands now; the file is no longer needed.
  for (int i = 0; i < gif->ImageCount; ++i) {
    const SavedImage& image = gif->SavedImages[i];
    if (!image.RasterBits || (!image.ImageDesc.ColorMap && !gif->SColorMap)) {
      error = "damaged file (picture " + std::to_string(i + 1) + " is incomplete)";
      gif_.reset();
      return false;
    }
    Frame f;
    f.left = image.ImageDesc.Left;
    f.top = image.ImageDesc.Top;
    f.width = image.ImageDesc.Width;
    f.height = image.ImageDesc.Height;
    GraphicsControlBlock gcb;
    if (DGifSavedExtensionToGCB(gif, i, &gcb) == GIF_OK) {
      f.disposal = gcb.DisposalMode;
      f.transparent = gcb.TransparentColor;
      f.delay_ms = gcb.DelayTime * 10;
    }
    frames_.push_back(f);
  }
  canvas_.resize(info_.width, info_.height);
  rewind();
  return true;
}

int GifPicture::frame_count() const { return static_cast<int>(frames_.size()); }

int GifPicture::delay_ms(int frame) const {
  int d = frames_.at(frame).delay_ms;
  return d <= 10 ? 100 : d;
}

void GifPicture::rewind() {
  current_ = -1;
  if (!frames_.empty()) fill(0, 0, canvas_.width, canvas_.height, background_for(frames_.front()));
}

uint32_t GifPicture::background_for(const Frame& f) const {
  const ColorMapObject* map = gif_ ? gif_->SColorMap : nullptr;
  if (!map || f.transparent >= 0 || gif_->SBackGroundColor >= map->ColorCount) return 0;
  const GifColorType& c = map->Colors[gif_->SBackGroundColor];
  return static_cast<uint32_t>(c.Red) | c.Green << 8 | c.Blue << 16 | 0xFFu << 24;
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
  if (!gif_ || current_ + 1 >= frame_count()) return false;
  if (current_ >= 0) dispose_previous();
  ++current_;
  const Frame& f = frames_[current_];
  if (f.disposal == DISPOSE_PREVIOUS) {
    // Keep what lies under the frame, to put it back afterwards.
    saved_ = canvas_;
  }
  draw(current_);
  return true;
}

void GifPicture::dispose_previous() {
  const Frame& f = frames_[current_];
  const int x0 = std::min(f.left, canvas_.width), x1 = std::min(f.left + f.width, canvas_.width);
  const int y0 = std::min(f.top, canvas_.height), y1 = std::min(f.top + f.height, canvas_.height);
  if (f.disposal == DISPOSE_BACKGROUND) {
    fill(x0, y0, x1, y1, background_for(f));
  } else if (f.disposal == DISPOSE_PREVIOUS && saved_.width == canvas_.width) {
    for (int y = y0; y < y1; ++y) std::memcpy(canvas_.at(x0, y), saved_.at(x0, y), (x1 - x0) * 4u);
  }
}

void GifPicture::draw(int index) {
  const SavedImage& image = gif_->SavedImages[index];
  const Frame& f = frames_[index];
  const ColorMapObject* map = image.ImageDesc.ColorMap ? image.ImageDesc.ColorMap : gif_->SColorMap;
  const int colours = map->ColorCount;
  const int x1 = std::min(f.left + f.width, canvas_.width);
  const int y1 = std::min(f.top + f.height, canvas_.height);
  for (int y = f.top; y < y1; ++y) {
    const GifByteType* src = image.RasterBits + static_cast<std::size_t>(y - f.top) * f.width;
    uint8_t* dst = canvas_.at(0, y);
    for (int x = f.left; x < x1; ++x) {
      const int c = src[x - f.left];
      if (c == f.transparent) continue;
      uint8_t* p = dst + x * 4;
      if (c < colours) {
        const GifColorType& rgb = map->Colors[c];
        p[0] = rgb.Red;
        p[1] = rgb.Green;
        p[2] = rgb.Blue;
      } else {
        p[0] = p[1] = p[2] = 0;  // an index past the table: black
      }
      p[3] = 255;
    }
  }
}

}  // namespace picture
