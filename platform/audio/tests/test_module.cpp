// The IT layout: a 192-byte header, the order list, offsets of the sample
// headers and patterns, then the message, 80-byte sample headers, packed
// patterns and the sample data. Numbers are little-endian.
#include "test_module.h"

#include <cstdint>

namespace audio_test {
namespace {

void put8(std::string& s, int v) { s += static_cast<char>(v & 0xFF); }
void put16(std::string& s, unsigned v) {
  put8(s, int(v));
  put8(s, int(v >> 8));
}
void put32(std::string& s, uint32_t v) {
  put16(s, v & 0xFFFF);
  put16(s, v >> 16);
}
void put_text(std::string& s, const std::string& text, std::size_t width) {
  std::string t = text.substr(0, width);
  t.resize(width, '\0');
  s += t;
}
void patch32(std::string& s, std::size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) s[at + std::size_t(i)] = static_cast<char>((v >> (8 * i)) & 0xFF);
}

std::string packed_pattern(const TestPattern& p) {
  std::string data;
  for (int row = 0; row < p.rows; ++row) {
    for (const TestEvent& e : p.events) {
      if (e.row != row) continue;
      int mask = 0;
      if (e.note >= 0) mask |= 1;
      if (e.sample > 0) mask |= 2;
      if (e.volume >= 0) mask |= 4;
      if (e.command > 0) mask |= 8;
      put8(data, (e.channel + 1) | 0x80);
      put8(data, mask);
      if (mask & 1) put8(data, e.note);
      if (mask & 2) put8(data, e.sample);
      if (mask & 4) put8(data, e.volume);
      if (mask & 8) {
        put8(data, e.command);
        put8(data, e.param);
      }
    }
    put8(data, 0);
  }
  std::string out;
  put16(out, unsigned(data.size()));
  put16(out, unsigned(p.rows));
  put32(out, 0);
  return out + data;
}

}  // namespace

std::string write_it(const TestModule& m) {
  std::vector<int> order = m.order;
  order.push_back(kEndOrder);
  const std::size_t samples = m.sample_names.size();
  const std::size_t patterns = m.patterns.size();
  std::string message = m.message;
  for (char& c : message)
    if (c == '\n') c = '\r';
  if (!message.empty()) message += '\0';

  std::string s = "IMPM";
  put_text(s, m.title, 26);
  put8(s, 4);
  put8(s, 16);
  put16(s, unsigned(order.size()));
  put16(s, 0);
  put16(s, unsigned(samples));
  put16(s, unsigned(patterns));
  put16(s, 0x0214);
  put16(s, 0x0214);
  put16(s, 0x0009);  // stereo, linear slides
  put16(s, message.empty() ? 0 : 1);
  put8(s, 128);
  put8(s, 48);
  put8(s, m.speed);
  put8(s, m.tempo);
  put8(s, 128);
  put8(s, 0);
  put16(s, unsigned(message.size()));
  const std::size_t message_offset_at = s.size();
  put32(s, 0);
  put32(s, 0);
  for (int c = 0; c < 64; ++c) put8(s, c < m.channels ? (c % 2 ? 48 : 16) : 0xA0);
  for (int c = 0; c < 64; ++c) put8(s, 64);
  for (int o : order) put8(s, o);
  const std::size_t sample_offsets_at = s.size();
  for (std::size_t i = 0; i < samples + patterns; ++i) put32(s, 0);

  if (!message.empty()) {
    patch32(s, message_offset_at, uint32_t(s.size()));
    s += message;
  }
  // A 32-byte square wave, looped.
  constexpr int kWaveLength = 32;
  std::vector<std::size_t> data_pointer_at;
  for (std::size_t i = 0; i < samples; ++i) {
    patch32(s, sample_offsets_at + 4 * i, uint32_t(s.size()));
    s += "IMPS";
    put_text(s, "", 12);
    put8(s, 0);
    put8(s, 64);
    put8(s, 0x01 | 0x10);  // sample present, looped
    put8(s, 64);
    put_text(s, m.sample_names[i], 26);
    put8(s, 0x01);  // signed
    put8(s, 0);
    put32(s, kWaveLength);
    put32(s, 0);
    put32(s, kWaveLength);
    put32(s, 8363);
    put32(s, 0);
    put32(s, 0);
    data_pointer_at.push_back(s.size());
    put32(s, 0);
    put32(s, 0);
  }
  for (std::size_t i = 0; i < patterns; ++i) {
    patch32(s, sample_offsets_at + 4 * (samples + i), uint32_t(s.size()));
    s += packed_pattern(m.patterns[i]);
  }
  for (std::size_t at : data_pointer_at) {
    patch32(s, at, uint32_t(s.size()));
    for (int i = 0; i < kWaveLength; ++i) put8(s, i < kWaveLength / 2 ? 0x60 : -0x60);
  }
  return s;
}

TestModule three_song_module() {
  TestModule m;
  m.title = "Three songs";
  m.sample_names = {"lead", "bass"};
  for (int song = 0; song < 3; ++song) {
    TestPattern p;
    p.rows = 32 + 16 * song;
    for (int row = 0; row < p.rows; row += 4)
      for (int ch = 0; ch < 4; ++ch)
        p.events.push_back({row, ch, 48 + 12 * song + 3 * ch + (row / 4) % 5, 1 + ch % 2, 40 + 5 * ch, 0, 0});
    m.patterns.push_back(p);
    m.order.push_back(song);
    if (song < 2) m.order.push_back(kEndOrder);
  }
  return m;
}

TestModule jump_fragment_module() {
  TestModule m;
  m.title = "Jumps and a fragment";
  m.sample_names = {"lead", "bass"};
  const auto notes = [](int rows, int base) {
    TestPattern p;
    p.rows = rows;
    for (int row = 0; row < rows; row += 4)
      for (int ch = 0; ch < 4; ++ch) p.events.push_back({row, ch, base + 3 * ch + (row / 4) % 5, 1 + ch % 2, 40, 0, 0});
    return p;
  };
  constexpr int kJump = 2;  // B: position jump
  TestPattern first = notes(32, 48);
  first.events.push_back({31, 0, -1, 0, -1, kJump, 2});
  TestPattern looping = notes(48, 55);
  looping.events.push_back({47, 0, -1, 0, -1, kJump, 4});
  m.patterns = {first, notes(8, 60), notes(16, 52), looping};
  m.order = {0, 1, 2, kEndOrder, 3};
  return m;
}

TestModule notes_then_silence_module() {
  TestModule m;
  m.title = "Quiet in the middle";
  m.message = "Greetings to all\nwho listen";
  // Two patterns of 32 rows at speed 6 (0.12 s a row): notes until row 28
  // of the first, where they are cut.
  for (int part = 0; part < 2; ++part) {
    TestPattern p;
    p.rows = 32;
    if (part == 0) {
      for (int row = 0; row < 28; row += 2)
        for (int ch = 0; ch < 4; ++ch)
          p.events.push_back({row, ch, 48 + 3 * ch + row % 7, 1, 4 + (row * 7 + ch * 13) % 60, 0, 0});
      for (int ch = 0; ch < 4; ++ch) p.events.push_back({28, ch, kNoteCut, 0, -1, 0, 0});
    }
    m.patterns.push_back(p);
    m.order.push_back(part);
  }
  return m;
}

}  // namespace audio_test
