/*
 * Builds FLI and FLC files in memory from frames of colour indexes. After the header, each frame
 * becomes an optional palette chunk, present when colours differ from the frame before, and one
 * pixel chunk in the coding the frame asks for. The delta coders compare with the previous frame's
 * pixels, so frames must be coded in playing order. Counts and sizes not known in advance go in as
 * zeros and are patched once the data behind them is written. The byte-level helpers also serve
 * callers that assemble a file by hand.
 */
#include "flic_writer.h"

#include <cassert>
#include <cstring>
#include <stdexcept>

namespace flic_test {

// Low byte first. Higher bits are dropped, which delta_flc relies on for negative words: 0x10000 -
// 3 goes out as FD FF.
void put16(std::vector<uint8_t>& out, unsigned v) {
  out.push_back(static_cast<uint8_t>(v));
  out.push_back(static_cast<uint8_t>(v >> 8));
}

void put32(std::vector<uint8_t>& out, unsigned long v) {
  put16(out, v & 0xFFFF);
  put16(out, (v >> 16) & 0xFFFF);
}

std::vector<uint8_t> chunk(uint16_t type, const std::vector<uint8_t>& payload) {
  std::vector<uint8_t> out;
  // The size counts its own four bytes and the two of the type, so an empty payload gives 6.
  put32(out, payload.size() + 6);
  put16(out, type);
  out.insert(out.end(), payload.begin(), payload.end());
  return out;
}

std::vector<uint8_t> frame(const std::vector<std::vector<uint8_t>>& chunks) {
  // The frame header counts in the size: 4 bytes of size, 2 of type, 2 of chunk count and 8 zeros
  // make 16.
  std::size_t size = 16;
  for (const auto& c : chunks) size += c.size();
  std::vector<uint8_t> out;
  put32(out, size);
  put16(out, 0xF1FA);
  put16(out, chunks.size());
  // The first two of these bytes are the frame's own delay; left at zero, the speed in the file
  // header applies.
  for (int i = 0; i < 8; ++i) out.push_back(0);
  for (const auto& c : chunks) out.insert(out.end(), c.begin(), c.end());
  return out;
}

std::vector<uint8_t> header(bool flc, int frames, int width, int height, int speed) {
  std::vector<uint8_t> out;
  put32(out, 0);  // file size, filled in by write_flic
  put16(out, flc ? 0xAF12 : 0xAF11);
  put16(out, frames);
  put16(out, width);
  put16(out, height);
  put16(out, 8);
  put16(out, 3);
  // The field is four bytes wide in an FLC and two in an FLI; the resize below hides the
  // difference, so frames start at byte 128 in both.
  if (flc) put32(out, speed); else put16(out, speed);
  out.resize(128, 0);
  return out;
}

Palette six_bit_palette(unsigned seed) {
  Palette p;
  for (int i = 0; i < 256; ++i) {
    unsigned v[3] = {(i * 7 + seed) & 63, (i * 13 + seed * 3) & 63, (i * 29 + seed * 5) & 63};
    // Repeating the top two bits at the bottom spreads 0..63 over 0..255: 63 becomes 255 and 32
    // becomes 130. Shifting right by 2 gives the six bits back, so palette_chunk loses nothing.
    for (unsigned& c : v) c = (c << 2) | (c >> 4);
    p[i] = {static_cast<uint8_t>(v[0]), static_cast<uint8_t>(v[1]), static_cast<uint8_t>(v[2])};
  }
  return p;
}

Palette eight_bit_palette(unsigned seed) {
  Palette p;
  for (int i = 0; i < 256; ++i)
    p[i] = {static_cast<uint8_t>(i * 3 + seed), static_cast<uint8_t>(255 - i + seed * 7),
            static_cast<uint8_t>(i * 11 + seed * 13)};
  return p;
}

namespace {

// Palette changes from `before` to `after` as packets of skip and count.
std::vector<uint8_t> palette_chunk(const Palette* before, const Palette& after, bool six_bit) {
  std::vector<uint8_t> payload;
  // Room for the packet count, patched after the loop.
  put16(payload, 0);
  int packets = 0, index = 0, last_end = 0;
  while (index < 256) {
    if (before && (*before)[index] == after[index]) { ++index; continue; }
    int start = index;
    while (index < 256 && (!before || !((*before)[index] == after[index])) && index - start < 255) ++index;
    // The run stops at 255 entries so that the count fits its byte. With no earlier palette all
    // 256 go out as two packets: skip 0, count 255, then skip 0, count 1.
    int count = index - start;
    // The skip is counted from the end of the previous packet, not from entry 0.
    payload.push_back(static_cast<uint8_t>(start - last_end));
    payload.push_back(static_cast<uint8_t>(count));
    for (int i = start; i < index; ++i) {
      const picture::Rgb& c = after[i];
      if (six_bit) {
        payload.push_back(c.r >> 2);
        payload.push_back(c.g >> 2);
        payload.push_back(c.b >> 2);
      } else {
        payload.push_back(c.r);
        payload.push_back(c.g);
        payload.push_back(c.b);
      }
    }
    last_end = index;
    ++packets;
  }
  // An empty result tells write_flic to leave the palette chunk out.
  if (packets == 0) return {};
  payload[0] = static_cast<uint8_t>(packets);
  payload[1] = static_cast<uint8_t>(packets >> 8);
  return chunk(six_bit ? picture::kFliColor64 : picture::kFliColor256, payload);
}

std::vector<uint8_t> byte_run(const std::vector<uint8_t>& px, int w, int h) {
  std::vector<uint8_t> out;
  for (int y = 0; y < h; ++y) {
    const uint8_t* line = &px[static_cast<std::size_t>(y) * w];
    std::size_t count_at = out.size();
    out.push_back(0);
    int packets = 0, x = 0;
    while (x < w) {
      int run = 1;
      while (x + run < w && line[x + run] == line[x] && run < 127) ++run;
      // A positive count repeats one pixel and a negative one announces literals, the reverse of
      // the signs in delta_fli. Two equal pixels stay among the literals; it takes three to start
      // a run.
      if (run >= 3) {
        out.push_back(static_cast<uint8_t>(run));
        out.push_back(line[x]);
        x += run;
      } else {
        int n = 0;
        while (x + n < w && n < 127) {
          // Literals end where three equal pixels begin, so the next turn can code those as a run.
          if (x + n + 2 < w && line[x + n] == line[x + n + 1] && line[x + n] == line[x + n + 2]) break;
          ++n;
        }
        if (n == 0) n = 1;
        out.push_back(static_cast<uint8_t>(-n));
        out.insert(out.end(), line + x, line + x + n);
        x += n;
      }
      ++packets;
    }
    // The count has one byte, so a line with more packets is marked 255 while all its packets are
    // still written.
    out[count_at] = static_cast<uint8_t>(packets > 255 ? 255 : packets);
  }
  return chunk(picture::kFliByteRun, out);
}

// Byte-oriented delta of the band of lines that changed.
std::vector<uint8_t> delta_fli(const std::vector<uint8_t>& prev, const std::vector<uint8_t>& px,
                               int w, int h) {
  int first = 0, last = h - 1;
  auto same_line = [&](int y) {
    return std::memcmp(&prev[static_cast<std::size_t>(y) * w], &px[static_cast<std::size_t>(y) * w], w) == 0;
  };
  while (first < h && same_line(first)) ++first;
  if (first == h) {  // nothing changed: an empty band
    std::vector<uint8_t> out;
    put16(out, 0);
    put16(out, 0);
    return chunk(picture::kFliDeltaFli, out);
  }
  while (same_line(last)) --last;
  std::vector<uint8_t> out;
  put16(out, first);
  put16(out, last - first + 1);
  for (int y = first; y <= last; ++y) {
    const uint8_t* a = &prev[static_cast<std::size_t>(y) * w];
    const uint8_t* b = &px[static_cast<std::size_t>(y) * w];
    std::size_t count_at = out.size();
    out.push_back(0);
    int packets = 0, x = 0, at = 0;
    while (x < w) {
      if (a[x] == b[x]) { ++x; continue; }
      // A gap too long for one skip byte is bridged by rewriting a pixel.
      while (x - at > 255) {
        out.push_back(255);
        out.push_back(1);
        // This pixel lies before x and is unchanged, so writing it again alters nothing. With at =
        // 0 and x = 300 it is pixel 255; at becomes 256 and the next skip is 44.
        out.push_back(b[at + 255]);
        at += 256;
        ++packets;
      }
      int end = x;
      while (end < w && end - x < 127 && (a[end] != b[end] || (end + 1 < w && a[end + 1] != b[end + 1]))) ++end;
      // The span found above takes in a lone unchanged pixel between two changed ones, which costs
      // less than a new packet. It is repeated only if all its pixels are equal.
      int run = 1;
      while (x + run < end && b[x + run] == b[x]) ++run;
      out.push_back(static_cast<uint8_t>(x - at));
      if (run == end - x && run >= 2) {
        out.push_back(static_cast<uint8_t>(-run));
        out.push_back(b[x]);
      } else {
        out.push_back(static_cast<uint8_t>(end - x));
        out.insert(out.end(), b + x, b + end);
      }
      at = x = end;
      ++packets;
    }
    if (packets > 255) throw std::runtime_error("test frame too busy for a byte delta");
    out[count_at] = static_cast<uint8_t>(packets);
  }
  return chunk(picture::kFliDeltaFli, out);
}

// Word-oriented delta with line skips; an odd width's last pixel goes by
// the last-byte opcode.
std::vector<uint8_t> delta_flc(const std::vector<uint8_t>& prev, const std::vector<uint8_t>& px,
                               int w, int h) {
  std::vector<uint8_t> out;
  // Room for the number of lines that carry packets; skipped lines are not counted in it.
  put16(out, 0);
  int lines = 0, skip = 0;
  const int even = w & ~1;
  for (int y = 0; y < h; ++y) {
    const uint8_t* a = &prev[static_cast<std::size_t>(y) * w];
    const uint8_t* b = &px[static_cast<std::size_t>(y) * w];
    const bool last_changed = (w & 1) && a[w - 1] != b[w - 1];
    bool changed = last_changed;
    for (int x = 0; x < even && !changed; ++x) changed = a[x] != b[x];
    if (!changed) { ++skip; continue; }
    // Unchanged lines are held back until a changed one follows, then go out as one negative word.
    // Those at the bottom of the picture are never written.
    if (skip) put16(out, 0x10000 - skip);
    skip = 0;
    // The opcode must come before the line's packet count. If only this last pixel changed, the
    // count that follows is 0.
    if (last_changed) put16(out, 0x8000 | b[w - 1]);
    std::vector<uint8_t> packets;
    int count = 0, x = 0, at = 0;
    while (x < even) {
      if (a[x] == b[x] && a[x + 1] == b[x + 1]) { x += 2; continue; }
      // Skips are in bytes but x moves by whole words, so the longest usable skip is the even 254.
      // The word written to bridge the gap is unchanged, and 254 + 2 moves at by 256.
      while (x - at > 254) {
        packets.push_back(254);
        packets.push_back(1);
        packets.push_back(b[at + 254]);
        packets.push_back(b[at + 255]);
        at += 256;
        ++count;
      }
      int end = x;
      while (end < even && end - x < 2 * 127 && (a[end] != b[end] || a[end + 1] != b[end + 1])) end += 2;
      // Counts here are in words, and the limit of 127 lets a count be negated within a signed
      // byte. A span of 10 equal words becomes -10 and a single word.
      int words = (end - x) / 2, same = 1;
      while (same < words && b[x + 2 * same] == b[x] && b[x + 2 * same + 1] == b[x + 1]) ++same;
      packets.push_back(static_cast<uint8_t>(x - at));
      if (same == words && words >= 2) {
        packets.push_back(static_cast<uint8_t>(-words));
        packets.push_back(b[x]);
        packets.push_back(b[x + 1]);
      } else {
        packets.push_back(static_cast<uint8_t>(words));
        packets.insert(packets.end(), b + x, b + end);
      }
      at = x = end;
      ++count;
    }
    put16(out, count);
    out.insert(out.end(), packets.begin(), packets.end());
    ++lines;
  }
  out[0] = static_cast<uint8_t>(lines);
  out[1] = static_cast<uint8_t>(lines >> 8);
  return chunk(picture::kFliDeltaFlc, out);
}

}  // namespace

std::vector<uint8_t> write_flic(int width, int height, const std::vector<FrameToWrite>& frames,
                                const Options& options) {
  // The header's frame count leaves out the ring frame, although that is appended as an ordinary
  // frame.
  std::vector<uint8_t> out = header(options.flc, static_cast<int>(frames.size()), width, height, options.speed);
  if (options.prefix_chunk) {
    std::vector<uint8_t> prefix;
    // A 16-byte chunk with no content, which adds to the file size but not to the frame count.
    put32(prefix, 16);
    put16(prefix, 0xF100);
    put16(prefix, 0);
    for (int i = 0; i < 8; ++i) prefix.push_back(0);
    out.insert(out.end(), prefix.begin(), prefix.end());
  }
  // A delta in the first frame is coded against an all-zero picture.
  std::vector<uint8_t> prev(static_cast<std::size_t>(width) * height, 0);
  const Palette* prev_palette = nullptr;
  auto emit = [&](const FrameToWrite& f) {
    assert(f.pixels.size() == prev.size());
    std::vector<std::vector<uint8_t>> chunks;
    auto pal = palette_chunk(prev_palette, f.palette, !options.flc);
    if (!pal.empty()) chunks.push_back(pal);
    switch (f.coding) {
      case Coding::Copy: chunks.push_back(chunk(picture::kFliCopy, f.pixels)); break;
      case Coding::ByteRun: chunks.push_back(byte_run(f.pixels, width, height)); break;
      case Coding::DeltaFlc: chunks.push_back(delta_flc(prev, f.pixels, width, height)); break;
      case Coding::DeltaFli: chunks.push_back(delta_fli(prev, f.pixels, width, height)); break;
      // This chunk carries no pixels, yet prev is taken from f.pixels below. Give such a frame
      // all-zero pixels if a delta is to follow it.
      case Coding::Black: chunks.push_back(chunk(picture::kFliBlack, {})); break;
    }
    auto bytes = frame(chunks);
    out.insert(out.end(), bytes.begin(), bytes.end());
    prev = f.pixels;
    // Keeps a pointer, not a copy, so the frame must outlive the next call of emit.
    prev_palette = &f.palette;
  };
  for (const FrameToWrite& f : frames) emit(f);
  if (options.ring_frame && !frames.empty()) {
    FrameToWrite ring = frames.front();
    // The ring frame is recoded as a delta from the last frame, whatever coding the first frame
    // had.
    ring.coding = options.flc ? Coding::DeltaFlc : Coding::DeltaFli;
    emit(ring);
  }
  const std::size_t size = out.size();
  for (int i = 0; i < 4; ++i) out[i] = static_cast<uint8_t>(size >> (8 * i));
  return out;
}

}  // namespace flic_test
