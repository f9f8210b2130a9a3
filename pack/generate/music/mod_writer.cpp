// The ProTracker MOD format: a 1084-byte header (title, 31 sample headers,
// order list, "M.K."), 1024-byte patterns of 64 rows x 4 channels x 4
// bytes, then the samples as signed 8-bit data. Numbers are big-endian and
// sample lengths count 16-bit words.
#include <algorithm>

#include "module.h"

namespace music {

namespace {
constexpr uint16_t kPeriods[kModNotes] = {
    856, 808, 762, 720, 678, 640, 604, 570, 538, 508, 480, 453,
    428, 404, 381, 360, 339, 320, 302, 285, 269, 254, 240, 226,
    214, 202, 190, 180, 170, 160, 151, 143, 135, 127, 120, 113};

void put_be16(std::string& out, unsigned v) {
  out += char((v >> 8) & 0xFF);
  out += char(v & 0xFF);
}

void put_text(std::string& out, const std::string& s, size_t width) {
  std::string t = s.substr(0, width);
  t.resize(width, '\0');
  out += t;
}

struct ModEffect {
  int command = 0, param = 0;
  bool used = false;
};

ModEffect effect_of(const Event& e) {
  switch (e.effect) {
    case Effect::None: break;
    case Effect::Arpeggio: return {0x0, e.param, true};
    case Effect::PortaUp: return {0x1, e.param, true};
    case Effect::PortaDown: return {0x2, e.param, true};
    case Effect::Vibrato: return {0x4, e.param, true};
    case Effect::VolumeSlide: return {0xA, e.param, true};
    case Effect::NoteCut: return {0xE, 0xC0 | (e.param & 0x0F), true};
  }
  // Without another effect the volume travels as "set volume".
  if (e.note_off) return {0xC, 0, true};
  if (e.volume >= 0) return {0xC, std::min(e.volume, 64), true};
  return {};
}
}  // namespace

std::string write_mod(const Module& m) {
  if (m.channels != 4) throw FormatError("a MOD has 4 channels");
  if (m.samples.size() > 31) throw FormatError("a MOD has at most 31 samples");
  if (m.order.empty() || m.order.size() > 128) throw FormatError("a MOD plays 1 to 128 positions");
  if (m.patterns.size() > 64) throw FormatError("a MOD holds at most 64 patterns");

  // Speed and tempo travel as effects F in the first row played.
  std::vector<Pattern> patterns = m.patterns;
  std::vector<ModEffect> timing;
  if (m.speed != 6) timing.push_back({0xF, m.speed, true});
  if (m.tempo != 125) timing.push_back({0xF, m.tempo, true});
  if (m.speed >= 32 || m.tempo < 32 || m.tempo > 255) throw FormatError("speed or tempo out of range");

  std::string out;
  put_text(out, m.title, 20);
  for (size_t i = 0; i < 31; ++i) {
    Sample s;
    if (i < m.samples.size()) s = m.samples[i];
    if (s.data.size() % 2) s.data.push_back(0);
    if (s.data.size() > 131070) throw FormatError("a MOD sample is at most 128 KiB");
    put_text(out, s.name, 22);
    put_be16(out, unsigned(s.data.size() / 2));
    out += char(0);                             // finetune
    out += char(std::clamp(s.volume, 0, 64));
    if (s.loop_length > 0) {
      put_be16(out, unsigned(s.loop_start / 2));
      put_be16(out, unsigned(s.loop_length / 2));
    } else {
      put_be16(out, 0);
      put_be16(out, 1);
    }
  }
  out += char(m.order.size());
  out += char(127);
  for (int i = 0; i < 128; ++i) {
    int p = i < int(m.order.size()) ? m.order[i] : 0;
    if (p < 0 || p >= int(patterns.size())) throw FormatError("order names a missing pattern");
    out += char(p);
  }
  out += "M.K.";

  for (size_t p = 0; p < patterns.size(); ++p) {
    bool first = int(p) == m.order[0];
    size_t next_timing = 0;
    for (int row = 0; row < kRows; ++row)
      for (int ch = 0; ch < 4; ++ch) {
        const Event& e = patterns[p].at(row, ch);
        ModEffect fx = effect_of(e);
        if (first && row == 0 && !fx.used && next_timing < timing.size()) fx = timing[next_timing++];
        unsigned period = 0;
        if (e.note >= 0) {
          if (e.note >= kModNotes) throw FormatError("note out of the MOD's three octaves");
          period = kPeriods[e.note];
        }
        int ins = e.instrument;
        out += char((ins & 0xF0) | ((period >> 8) & 0x0F));
        out += char(period & 0xFF);
        out += char(((ins & 0x0F) << 4) | (fx.command & 0x0F));
        out += char(fx.param & 0xFF);
      }
    if (first && next_timing < timing.size())
      throw FormatError("no free effect in the first row for speed and tempo");
  }
  for (const Sample& s : m.samples) {
    out.append(reinterpret_cast<const char*>(s.data.data()), s.data.size());
    if (s.data.size() % 2) out += char(0);
  }
  return out;
}

}  // namespace music
