// The FLI encoder. All numbers little-endian. A frame is a 16-byte header
// (size, 0xF1FA, chunk count) and its chunks (size, type, data), each chunk
// padded to an even length.
#include "fli_writer.h"

#include <algorithm>
#include <stdexcept>

#include "little_endian.h"

namespace images {

namespace {
using packgen_bytes::put16;
using packgen_bytes::put32;
using packgen_bytes::set32;

std::string chunk(int type, const std::string& data) {
  std::string c;
  size_t size = 6 + data.size() + (data.size() % 2);
  put32(c, uint32_t(size));
  put16(c, unsigned(type));
  c += data;
  if (data.size() % 2) c += char(0);
  return c;
}

uint8_t six_bits(uint8_t v) { return uint8_t(v >> 2); }

// Palette packets: (skip, count, count x RGB) over the entries that differ
// from `previous` (all of them when there is none).
std::string colour_chunk(const Palette& p, const Palette* previous) {
  std::string data;
  std::string packets;
  int count = 0, i = 0, last_end = 0;
  auto differs = [&](int k) {
    return !previous || six_bits(p[k].r) != six_bits((*previous)[k].r) ||
           six_bits(p[k].g) != six_bits((*previous)[k].g) || six_bits(p[k].b) != six_bits((*previous)[k].b);
  };
  while (i < 256) {
    if (!differs(i)) {
      ++i;
      continue;
    }
    int start = i;
    while (i < 256 && differs(i)) ++i;
    int n = i - start;
    packets += char(start - last_end);
    packets += char(n == 256 ? 0 : n);
    for (int k = start; k < i; ++k) {
      packets += char(six_bits(p[k].r));
      packets += char(six_bits(p[k].g));
      packets += char(six_bits(p[k].b));
    }
    last_end = i;
    ++count;
  }
  if (count == 0) return {};
  put16(data, unsigned(count));
  return chunk(kFliColor, data + packets);
}

// One line as BRUN packets: positive count = the next byte repeated,
// negative = that many literal bytes.
std::string brun_line(const uint8_t* px, int width) {
  std::string packets;
  int count = 0, x = 0;
  while (x < width) {
    int run = 1;
    while (x + run < width && run < 127 && px[x + run] == px[x]) ++run;
    if (run >= 3 || x + run == width) {
      packets += char(run);
      packets += char(px[x]);
      x += run;
    } else {
      int start = x;
      while (x < width && x - start < 127) {
        int r = 1;
        while (x + r < width && r < 3 && px[x + r] == px[x]) ++r;
        if (r >= 3) break;
        ++x;
      }
      packets += char(-(x - start));
      packets.append(reinterpret_cast<const char*>(px + start), size_t(x - start));
    }
    ++count;
  }
  return std::string(1, char(std::min(count, 255))) + packets;
}

std::string brun_chunk(const Indexed& img) {
  std::string data;
  for (int y = 0; y < img.height(); ++y) data += brun_line(&img.pixels()[size_t(y) * img.width()], img.width());
  return chunk(kFliBrun, data);
}

// One line as LC packets against the previous frame: (skip, count) with a
// positive count of literal bytes or a negative count of one repeated byte.
std::string lc_line(const uint8_t* now, const uint8_t* before, int width, int& packets) {
  std::string out;
  packets = 0;
  int x = 0, last = 0;
  while (x < width) {
    if (now[x] == before[x]) {
      ++x;
      continue;
    }
    // The changed span, letting through short unchanged gaps.
    int start = x, end = x;
    while (end < width) {
      if (now[end] != before[end]) {
        ++end;
        continue;
      }
      int gap = 0;
      while (end + gap < width && now[end + gap] == before[end + gap] && gap < 3) ++gap;
      if (gap >= 3 || end + gap == width) break;
      end += gap;
    }
    int skip = start - last;
    while (skip > 255) {  // an empty packet carries a long skip
      out += char(255);
      out += char(0);
      skip -= 255;
      ++packets;
    }
    bool first = true;
    for (int p = start; p < end;) {
      int run = 1;
      while (p + run < end && run < 127 && now[p + run] == now[p]) ++run;
      out += char(first ? skip : 0);
      first = false;
      if (run >= 3) {
        out += char(-run);
        out += char(now[p]);
        p += run;
      } else {
        int lit_start = p;
        while (p < end && p - lit_start < 127) {
          int r = 1;
          while (p + r < end && r < 3 && now[p + r] == now[p]) ++r;
          if (r >= 3) break;
          ++p;
        }
        out += char(p - lit_start);
        out.append(reinterpret_cast<const char*>(now + lit_start), size_t(p - lit_start));
      }
      ++packets;
    }
    last = x = end;
  }
  return out;
}

// The LC chunk, or empty when nothing changed; `too_big` tells the caller
// to use BRUN instead.
std::string lc_chunk(const Indexed& now, const Indexed& before) {
  int w = now.width(), h = now.height();
  auto changed = [&](int y) {
    return !std::equal(now.pixels().begin() + size_t(y) * w, now.pixels().begin() + size_t(y + 1) * w,
                       before.pixels().begin() + size_t(y) * w);
  };
  int first = 0, last = h - 1;
  while (first < h && !changed(first)) ++first;
  if (first == h) return {};
  while (!changed(last)) --last;
  std::string data;
  put16(data, unsigned(first));
  put16(data, unsigned(last - first + 1));
  for (int y = first; y <= last; ++y) {
    int packets = 0;
    std::string line = lc_line(&now.pixels()[size_t(y) * w], &before.pixels()[size_t(y) * w], w, packets);
    if (packets > 255) return std::string(1, '\xff');  // cannot be said in LC
    data += char(packets);
    data += line;
  }
  return chunk(kFliLc, data);
}
}  // namespace

std::string write_fli(const std::vector<FliFrame>& frames, int jiffies) {
  if (frames.empty() || frames.size() > 4000) throw std::invalid_argument("an FLI holds 1 to 4000 frames");
  std::string out(128, '\0');
  for (size_t i = 0; i < frames.size(); ++i) {
    const FliFrame& f = frames[i];
    if (f.image.width() != 320 || f.image.height() != 200) throw std::invalid_argument("FLI frames are 320x200");
    std::string chunks;
    int count = 0;
    std::string colours = colour_chunk(f.palette, i == 0 ? nullptr : &frames[i - 1].palette);
    if (!colours.empty()) {
      chunks += colours;
      ++count;
    }
    std::string picture;
    if (i == 0) {
      picture = brun_chunk(f.image);
    } else {
      picture = lc_chunk(f.image, frames[i - 1].image);
      std::string brun;
      if (picture.size() == 1 || picture.size() > 8000) brun = brun_chunk(f.image);
      if (!brun.empty() && (picture.size() == 1 || brun.size() < picture.size())) picture = brun;
    }
    if (!picture.empty()) {
      chunks += picture;
      ++count;
    }
    std::string frame;
    put32(frame, uint32_t(16 + chunks.size()));
    put16(frame, 0xF1FA);
    put16(frame, unsigned(count));
    frame.append(8, '\0');
    out += frame + chunks;
  }
  std::string header;
  put32(header, uint32_t(out.size()));
  put16(header, 0xAF11);
  put16(header, unsigned(frames.size()));
  put16(header, 320);
  put16(header, 200);
  put16(header, 8);
  put16(header, 3);  // flags: written completely
  put16(header, unsigned(jiffies));
  std::copy(header.begin(), header.end(), out.begin());
  set32(out, 0, uint32_t(out.size()));
  return out;
}

}  // namespace images
