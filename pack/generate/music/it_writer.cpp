// The Impulse Tracker module format: a 192-byte header ("IMPM"), the order
// list, offsets of the 80-byte sample headers ("IMPS") and of the packed
// patterns, the song message, then the samples as signed 8-bit data.
// Numbers are little-endian. Samples play alone (no instruments), slides
// are Amiga slides as in the S3M songs.
#include <algorithm>

#include "little_endian.h"
#include "module.h"

namespace music {

namespace {
using packgen_bytes::put16;
using packgen_bytes::put32;
using packgen_bytes::set32;

void put_text(std::string& out, const std::string& s, size_t width) {
  std::string t = s.substr(0, width - 1);
  t.resize(width, '\0');
  out += t;
}

constexpr int kOrderEnd = 255;      // "---" in the order list
constexpr int kNoteCut = 254;       // "^^^"
// IT's C-5 is the note the composer's kBaseNote plays (S3M's C-4).
constexpr int kItNoteOffset = 60 - kBaseNote;

// IT commands are letters as in S3M: A=1 (speed) ... T=20 (tempo).
struct ItEffect {
  int command = 0, param = 0;
};
ItEffect effect_of(const Event& e) {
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
      const ItEffect fx = effect_of(e);
      const bool note = e.note >= 0 || e.note_off;
      int mask = 0;
      if (note) mask |= 1;
      if (e.instrument > 0) mask |= 2;
      if (e.volume >= 0) mask |= 4;
      if (fx.command) mask |= 8;
      body += char((ch + 1) | 0x80);
      body += char(mask);
      if (note) body += char(e.note_off ? kNoteCut : std::clamp(e.note + kItNoteOffset, 0, 119));
      if (mask & 2) body += char(e.instrument);
      if (mask & 4) body += char(std::min(e.volume, 64));
      if (mask & 8) {
        body += char(fx.command);
        body += char(fx.param);
      }
    }
    body += char(0);
  }
  std::string out;
  put16(out, unsigned(body.size()));
  put16(out, unsigned(kRows));
  put32(out, 0);
  return out + body;
}
}  // namespace

std::string write_it(const Module& m) {
  if (m.channels < 1 || m.channels > 64) throw FormatError("an IT here has 1 to 64 channels");
  if (m.samples.size() > 99) throw FormatError("too many samples");
  if (m.order.empty() || m.order.size() > 254) throw FormatError("1 to 254 positions");
  for (int p : m.order)
    if (p != kSongEnd && (p < 0 || p >= int(m.patterns.size()))) throw FormatError("order names a missing pattern");

  std::vector<int> order;
  for (int p : m.order) order.push_back(p == kSongEnd ? kOrderEnd : p);
  order.push_back(kOrderEnd);
  std::string message = m.message;
  std::replace(message.begin(), message.end(), '\n', '\r');
  if (!message.empty()) message += '\0';

  std::string out = "IMPM";
  put_text(out, m.title, 26);
  out += char(4);                      // rows between beat highlights
  out += char(16);                     // and measure highlights
  put16(out, unsigned(order.size()));
  put16(out, 0);                       // no instruments
  put16(out, unsigned(m.samples.size()));
  put16(out, unsigned(m.patterns.size()));
  put16(out, 0x0214);                  // made with, and compatible with, 2.14
  put16(out, 0x0214);
  put16(out, 0x0001);                  // stereo; samples alone; Amiga slides
  put16(out, message.empty() ? 0 : 1); // a message is attached
  out += char(128);                    // global volume
  out += char(48);                     // mixing volume
  out += char(m.speed);
  out += char(m.tempo);
  out += char(128);                    // stereo separation
  out += char(0);
  put16(out, unsigned(message.size()));
  const size_t message_offset = out.size();
  put32(out, 0);
  put32(out, 0);
  for (int ch = 0; ch < 64; ++ch) {
    // S3M's 0..15 spread over IT's 0..64; channels not used are off.
    const int pan = ch < int(m.panning.size()) ? m.panning[size_t(ch)] : (ch % 2 == 0 ? 3 : 12);
    out += char(ch < m.channels ? std::clamp(pan, 0, 15) * 64 / 15 : 0xA0);
  }
  for (int ch = 0; ch < 64; ++ch) out += char(64);
  for (int p : order) out += char(p);
  const size_t offsets = out.size();
  for (size_t i = 0; i < m.samples.size() + m.patterns.size(); ++i) put32(out, 0);

  if (!message.empty()) {
    set32(out, message_offset, uint32_t(out.size()));
    out += message;
  }
  std::vector<size_t> data_pointers;
  for (size_t i = 0; i < m.samples.size(); ++i) {
    set32(out, offsets + 4 * i, uint32_t(out.size()));
    const Sample& s = m.samples[i];
    const bool looped = s.loop_length > 0;
    out += "IMPS";
    put_text(out, s.name.substr(0, 8) + ".smp", 13);
    out.resize(out.size() - 1);        // the file name field is 12 bytes
    out += char(0);
    out += char(64);                   // the sample's global volume
    out += char(0x01 | (looped ? 0x10 : 0));
    out += char(std::clamp(s.volume, 0, 64));
    put_text(out, s.name, 26);
    out += char(0x01);                 // signed samples
    out += char(0);                    // no default panning
    put32(out, uint32_t(s.data.size()));
    put32(out, uint32_t(looped ? s.loop_start : 0));
    put32(out, uint32_t(looped ? s.loop_start + s.loop_length : 0));
    put32(out, kBaseRate);             // the rate of C-5
    put32(out, 0);
    put32(out, 0);
    data_pointers.push_back(out.size());
    put32(out, 0);
    put32(out, 0);                     // no vibrato
  }
  for (size_t i = 0; i < m.patterns.size(); ++i) {
    set32(out, offsets + 4 * (m.samples.size() + i), uint32_t(out.size()));
    out += pack_pattern(m.patterns[i]);
  }
  for (size_t i = 0; i < m.samples.size(); ++i) {
    set32(out, data_pointers[i], uint32_t(out.size()));
    for (int8_t v : m.samples[i].data) out += char(v);
  }
  return out;
}

}  // namespace music
