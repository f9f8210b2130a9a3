// Drum and tone synthesis into signed 8-bit samples.
#include "synth.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace music {

namespace {
constexpr float kTwoPi = 6.28318530718f;

struct Noise {
  uint32_t s = 22222;
  float next() {
    s = s * 1664525u + 1013904223u;
    return float(int32_t(s) >> 8) / float(1 << 23);
  }
};

Sample to_sample(const char* name, const std::vector<float>& v, float gain = 1.0f) {
  float peak = 0.0001f;
  for (float x : v) peak = std::max(peak, std::fabs(x));
  Sample s;
  s.name = name;
  for (float x : v) s.data.push_back(int8_t(std::lround(std::clamp(x / peak * gain, -1.0f, 1.0f) * 126)));
  return s;
}

// One cycle of a wave with harmonics up to `harmonics`, at phase 0..1.
float wave_at(Wave w, float phase, int harmonics) {
  float v = 0;
  switch (w) {
    case Wave::Saw:
      for (int k = 1; k <= harmonics; ++k) v += std::sin(kTwoPi * k * phase) / float(k);
      return v * 0.6f;
    case Wave::Square:
      for (int k = 1; k <= harmonics; k += 2) v += std::sin(kTwoPi * k * phase) / float(k);
      return v * 0.8f;
    case Wave::Pulse25:
      for (int k = 1; k <= harmonics; ++k)
        v += std::sin(kTwoPi * 0.25f * k) * std::cos(kTwoPi * k * phase) / float(k);
      return v * 0.9f;
    case Wave::Triangle:
      for (int k = 1; k <= harmonics; k += 2)
        v += ((k / 2) % 2 ? -1.0f : 1.0f) * std::sin(kTwoPi * k * phase) / float(k * k);
      return v;
    case Wave::Organ:
      return std::sin(kTwoPi * phase) + 0.5f * std::sin(kTwoPi * 2 * phase) +
             (harmonics > 3 ? 0.3f * std::sin(kTwoPi * 4 * phase) : 0) +
             (harmonics > 6 ? 0.2f * std::sin(kTwoPi * 8 * phase) : 0);
    case Wave::Bell:
      return std::sin(kTwoPi * phase) + 0.5f * std::sin(kTwoPi * 3 * phase) * (harmonics > 4) +
             0.3f * std::sin(kTwoPi * 5 * phase) * (harmonics > 8);
  }
  return 0;
}
}  // namespace

Sample kick_drum() {
  std::vector<float> v;
  float phase = 0;
  int n = kDrumRate * 32 / 100;
  for (int i = 0; i < n; ++i) {
    float t = float(i) / kDrumRate;
    float f = 45 + 140 * std::exp(-t * 28);
    phase += f / kDrumRate;
    float body = std::sin(kTwoPi * phase) * std::exp(-t * 7);
    float click = i < 40 ? (1 - float(i) / 40) * 0.5f : 0;
    v.push_back(std::tanh(1.6f * (body + click)));
  }
  return to_sample("kick", v);
}

Sample snare_drum() {
  std::vector<float> v;
  Noise noise;
  float lp = 0;
  int n = kDrumRate * 24 / 100;
  for (int i = 0; i < n; ++i) {
    float t = float(i) / kDrumRate;
    float tone = std::sin(kTwoPi * 185 * t) * std::exp(-t * 30) + 0.5f * std::sin(kTwoPi * 330 * t) * std::exp(-t * 40);
    lp += (noise.next() - lp) * 0.6f;
    v.push_back(0.7f * tone + lp * std::exp(-t * 16));
  }
  return to_sample("snare", v);
}

Sample hi_hat(bool open) {
  std::vector<float> v;
  Noise noise;
  noise.s = 777;
  float prev = 0;
  int n = kDrumRate * (open ? 30 : 6) / 100;
  for (int i = 0; i < n; ++i) {
    float t = float(i) / kDrumRate;
    float x = noise.next();
    float high = x - prev;  // a crude high-pass
    prev = x;
    v.push_back(high * std::exp(-t * (open ? 9.0f : 60.0f)));
  }
  return to_sample(open ? "open hat" : "closed hat", v, 0.9f);
}

Sample clap() {
  std::vector<float> v;
  Noise noise;
  noise.s = 4242;
  float bp1 = 0, bp2 = 0;
  int n = kDrumRate * 22 / 100;
  for (int i = 0; i < n; ++i) {
    float t = float(i) / kDrumRate;
    bp1 += (noise.next() - bp1) * 0.35f;
    bp2 += (bp1 - bp2) * 0.35f;
    float band = bp1 - bp2;
    // three quick bursts, then the tail
    float env = (std::fmod(t, 0.011f) < 0.006f && t < 0.033f ? 1.0f : 0.0f) + std::exp(-(t - 0.033f) * 22) * (t >= 0.033f);
    v.push_back(band * env);
  }
  return to_sample("clap", v);
}

Sample crash() {
  std::vector<float> v;
  Noise noise;
  noise.s = 90210;
  float prev = 0;
  int n = kDrumRate * 110 / 100;
  for (int i = 0; i < n; ++i) {
    float t = float(i) / kDrumRate;
    float x = noise.next();
    float high = x - 0.6f * prev;
    prev = x;
    v.push_back(high * std::exp(-t * 3.2f));
  }
  return to_sample("crash", v, 0.85f);
}

Sample tone(const char* name, const ToneSpec& shape) {
  int max_harmonics = std::max(1, shape.cycle / 2 - 1);
  std::vector<float> v;
  int cycles = shape.attack_cycles + 1;
  for (int c = 0; c < cycles; ++c) {
    float t = shape.attack_cycles == 0 ? 1.0f : float(c) / float(shape.attack_cycles);
    float level = 1.0f + (shape.sustain - 1.0f) * t;
    float bright = shape.brightness + (shape.sustain_brightness - shape.brightness) * t;
    int harmonics = std::max(1, int(std::lround(bright * float(max_harmonics))));
    for (int i = 0; i < shape.cycle; ++i)
      v.push_back(level * wave_at(shape.wave, float(i) / float(shape.cycle), harmonics));
  }
  Sample s = to_sample(name, v, 0.95f);
  s.loop_start = shape.attack_cycles * shape.cycle;
  s.loop_length = shape.cycle;
  return s;
}

}  // namespace music
