// The modules' instruments, synthesised: drums as one-shot samples, tones
// as whole cycles with an attack part that plays once and a looped cycle.
#pragma once
#include "module.h"

namespace music {

// Drums are made at twice the base rate and played at semitone kDrumNote.
constexpr int kDrumRate = 2 * kBaseRate;
constexpr int kDrumNote = kBaseNote + 12;

Sample kick_drum();
Sample snare_drum();
Sample hi_hat(bool open);
Sample clap();
Sample crash();

// Tones. `cycle` is the length of one cycle in samples; a tone sample plays
// MIDI note 60 + 12 * log2(32 / cycle) at semitone kBaseNote (a little flat
// of concert pitch, the same for every instrument).
enum class Wave { Saw, Square, Pulse25, Triangle, Organ, Bell };
struct ToneSpec {
  Wave wave = Wave::Saw;
  int cycle = 32;
  int attack_cycles = 24;    // cycles before the loop, fading from bright to steady
  float sustain = 0.6f;      // loop level relative to the start
  float brightness = 1.0f;   // 0..1, how many harmonics
  float sustain_brightness = 0.5f;
};
Sample tone(const char* name, const ToneSpec& shape);

}  // namespace music
