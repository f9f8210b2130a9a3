// The pack's composer: turns a short description of a song (key, chords,
// groove, sounds) into a whole module with drums, bass, melody and, in the
// S3M songs, arpeggios, a pad and an echo of the melody.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "module.h"
#include "synth.h"

namespace music {

enum class Format { Mod, S3m, It };
enum class Groove { FourFloor, Breakbeat, HalfTime, Electro };
enum class BassLine { Eighths, Octaves, Syncopated, Walking };
enum class Scale { Minor, Major, Dorian };

struct SongStyle {
  std::string title;             // the module's title
  std::string artist;            // credited in the sample names
  Format format = Format::Mod;
  int tempo = 125;
  int speed = 6;
  int key = 57;                  // MIDI note of the tonic (57: A)
  Scale scale = Scale::Minor;
  int verse[4] = {0, 5, 2, 6};   // chords of the verse, as scale degrees
  int chorus[4] = {3, 4, 0, 0};
  Groove groove = Groove::FourFloor;
  BassLine bass = BassLine::Eighths;
  Wave lead = Wave::Square;
  Wave bass_wave = Wave::Saw;
  uint32_t seed = 1;
  bool jingle = false;           // a short piece that ends on a held chord
  // IT only: a second song after the first, a jingle of the same sounds,
  // and the song message.
  bool encore = false;
  std::string message;
};

Module compose(const SongStyle& style);
// The whole module file: the song composed, with its encore and message,
// written in its format.
std::string write_song(const SongStyle& style);

// Channels of the two layouts, for tests and the now-playing screen.
constexpr int kModChannels = 4;
constexpr int kS3mChannels = 8;

}  // namespace music
