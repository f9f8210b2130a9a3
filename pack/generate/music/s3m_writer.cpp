// The Scream Tracker 3 module format: a 96-byte header ("SCRM" at 44), the
// order list, paragraph pointers (offset / 16) to 80-byte sample headers
// ("SCRS") and to packed patterns, the channel panning, then the samples as
// unsigned 8-bit data. Numbers are little-endian; every block starts on a
// 16-byte boundary.
#include <algorithm>

#include "little_endian.h"
#include "module.h"

namespace music {

namespace {
using packgen_bytes::put16;
using packgen_bytes::put32;
using packgen_bytes::set16;
void put_text(std::string& out, const std::string& s, size_t width) {
  std::string t = s.substr(0, width - 1);
  t.resize(width, '\0');
  out += t;
}
void align16(std::string& out) {
  while (out.size() % 16) out += char(0);
}

// S3M commands are letters: A=1 (speed) ... T=20 (tempo).
struct S3mEffect {
  int command = 0, param = 0;
};
S3mEffect effect_of(const Event& e) {
  switch (e.effect) {
    case Effect::None: return {};
    case Effect::Arpeggio: return {'J' - 'A' + 1, e.param};
    case Effect::PortaUp: return {'F' - 'A' + 1, std::min<int>(e.param, 0xDF)};
    case Effect::PortaDown: return {'E' - 'A' + 1, std::min<int>(e.param, 0xDF)};
    case Effect::Vibrato: return {'H' - 'A' + 1, e.param};
    case Effect::VolumeSlide: return {'D' - 'A' + 1, e.param};
    case Effect::NoteCut: return {'S' - 'A' + 1, 0xC0 | (e.param & 0x0F)};
  }
  return {};
}

std::string pack_pattern(const Pattern& p) {
  std::string body;
  for (int row = 0; row < kRows; ++row) {
    for (int ch = 0; ch < p.channels(); ++ch) {
      const Event& e = p.at(row, ch);
      if (e.empty()) continue;
      S3mEffect fx = effect_of(e);
      bool note = e.note >= 0 || e.note_off || e.instrument > 0;
      bool vol = e.volume >= 0;
      uint8_t what = uint8_t(ch) | (note ? 0x20 : 0) | (vol ? 0x40 : 0) | (fx.command ? 0x80 : 0);
      body += char(what);
      if (note) {
        if (e.note_off) body += char(254);
        else if (e.note >= 0) body += char(((3 + e.note / 12) << 4) | (e.note % 12));
        else body += char(255);
        body += char(e.instrument);
      }
      if (vol) body += char(std::min(e.volume, 64));
      if (fx.command) {
        body += char(fx.command);
        body += char(fx.param);
      }
    }
    body += char(0);
  }
  std::string out;
  put16(out, unsigned(body.size() + 2));
  return out + body;
}
}  // namespace

std::string write_s3m(const Module& m) {
  if (m.channels < 1 || m.channels > 16) throw FormatError("an S3M here has 1 to 16 channels");
  if (m.samples.size() > 99) throw FormatError("too many samples");
  if (m.order.empty() || m.order.size() > 254) throw FormatError("1 to 254 positions");
  for (int p : m.order)
    if (p < 0 || p >= int(m.patterns.size())) throw FormatError("order names a missing pattern");

  std::vector<int> order = m.order;
  order.push_back(255);
  if (order.size() % 2) order.push_back(255);

  std::string out;
  put_text(out, m.title, 28);
  out += char(0x1A);
  out += char(16);  // type: module
  put16(out, 0);
  put16(out, unsigned(order.size()));
  put16(out, unsigned(m.samples.size()));
  put16(out, unsigned(m.patterns.size()));
  put16(out, 0);       // flags
  put16(out, 0x1320);  // made by tracker version 3.20
  put16(out, 2);       // samples are unsigned
  out += "SCRM";
  out += char(64);                       // global volume
  out += char(m.speed);
  out += char(m.tempo);
  out += char(0xB0);                     // stereo, master volume 48
  out += char(0);                        // no ultra click removal
  out += char(252);                      // panning table follows
  out.append(8, '\0');
  put16(out, 0);                         // no special data
  for (int ch = 0; ch < 32; ++ch)        // channel settings: left and right in turn
    out += char(ch < m.channels ? (ch % 2 == 0 ? ch / 2 : 8 + ch / 2) : 255);
  for (int p : order) out += char(p);
  size_t sample_pointers = out.size();
  for (size_t i = 0; i < m.samples.size(); ++i) put16(out, 0);
  size_t pattern_pointers = out.size();
  for (size_t i = 0; i < m.patterns.size(); ++i) put16(out, 0);
  for (int ch = 0; ch < 32; ++ch) {
    int pan = ch < int(m.panning.size()) ? m.panning[ch] : (ch % 2 == 0 ? 3 : 12);
    out += char(0x20 | std::clamp(pan, 0, 15));
  }
  align16(out);

  std::vector<size_t> sample_headers;
  for (size_t i = 0; i < m.samples.size(); ++i) {
    set16(out, sample_pointers + 2 * i, unsigned(out.size() / 16));
    sample_headers.push_back(out.size());
    const Sample& s = m.samples[i];
    out += char(1);                        // a sample
    put_text(out, s.name.substr(0, 8) + ".smp", 13);
    out.resize(out.size() - 1);            // the file name field is 12 bytes
    out.append(3, '\0');                   // data pointer, set below
    put32(out, uint32_t(s.data.size()));
    put32(out, uint32_t(s.loop_length > 0 ? s.loop_start : 0));
    put32(out, uint32_t(s.loop_length > 0 ? s.loop_start + s.loop_length : 0));
    out += char(std::clamp(s.volume, 0, 64));
    out += char(0);
    out += char(0);                        // not packed
    out += char(s.loop_length > 0 ? 1 : 0);
    put32(out, kBaseRate);
    out.append(12, '\0');
    put_text(out, s.name, 28);
    out += "SCRS";
  }
  for (size_t i = 0; i < m.patterns.size(); ++i) {
    set16(out, pattern_pointers + 2 * i, unsigned(out.size() / 16));
    out += pack_pattern(m.patterns[i]);
    align16(out);
  }
  for (size_t i = 0; i < m.samples.size(); ++i) {
    size_t para = out.size() / 16;
    size_t h = sample_headers[i];
    out[h + 13] = char((para >> 16) & 0xFF);
    out[h + 14] = char(para & 0xFF);
    out[h + 15] = char((para >> 8) & 0xFF);
    for (int8_t v : m.samples[i].data) out += char(uint8_t(int(v) + 128));
    align16(out);
  }
  return out;
}

}  // namespace music
