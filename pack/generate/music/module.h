// A tracker module as the composer makes it, before it is written as a
// 4-channel MOD, an S3M or an IT: samples, 64-row patterns of events, the
// order, and for IT a song message and songs divided by end markers.
#pragma once
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

namespace music {

constexpr int kRows = 64;
// The sample rate at which a sample plays its own pitch: the note of
// semitone kBaseNote (MOD C-2, S3M C-4) plays a sample at this rate.
constexpr int kBaseRate = 8287;
constexpr int kBaseNote = 12;
// Semitones count from MOD's C-1 (S3M's C-3); MOD reaches 0..35.
constexpr int kModNotes = 36;

struct Sample {
  std::string name;             // at most 22 characters (MOD) / 28 (S3M)
  std::vector<int8_t> data;
  int loop_start = 0;
  int loop_length = 0;          // 0: plays once
  int volume = 64;              // 0..64
};

enum class Effect : uint8_t {
  None,
  Arpeggio,      // param xy: the note, +x, +y semitones, cycling every tick
  VolumeSlide,   // param x0 up, 0y down per tick
  Vibrato,       // param xy: speed x, depth y
  NoteCut,       // param: the tick at which the note is silenced
  PortaUp,       // param: period units per tick
  PortaDown,
};

struct Event {
  int note = -1;        // semitone, -1: none
  bool note_off = false;
  int instrument = 0;   // 1-based sample number, 0: none
  int volume = -1;      // 0..64, -1: the sample's own
  Effect effect = Effect::None;
  uint8_t param = 0;
  bool empty() const {
    return note < 0 && !note_off && instrument == 0 && volume < 0 && effect == Effect::None;
  }
};

class Pattern {
 public:
  explicit Pattern(int channels) : channels_(channels), events_(kRows * channels) {}
  int channels() const { return channels_; }
  Event& at(int row, int channel) { return events_.at(row * channels_ + channel); }
  const Event& at(int row, int channel) const { return events_.at(row * channels_ + channel); }

 private:
  int channels_;
  std::vector<Event> events_;
};

struct Module {
  std::string title;
  int channels = 4;
  int speed = 6;                 // ticks per row
  int tempo = 125;               // beats per minute (ticks of 2.5/tempo seconds)
  std::vector<Sample> samples;   // sample 1 is samples[0]
  std::vector<Pattern> patterns;
  std::vector<int> order;        // pattern numbers; kSongEnd (IT only) ends a song
  std::string message;           // lines divided by '\n' (IT only)
  std::vector<int> panning;      // per channel, 0 (left) .. 15 (right); S3M only
};

// In the order: the end of one song; the next song starts after it.
constexpr int kSongEnd = -1;

// Appends `song` to `into` as a song of its own after an end marker: its
// patterns and samples after those already there, its events renumbered.
// Both must have the same channels.
void append_song(Module& into, const Module& song);

struct FormatError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// The module in the ProTracker "M.K." format: 4 channels, 31 samples,
// notes within three octaves. Speed and tempo other than 6 and 125 are set
// by effects in the first row played. Throws FormatError when the module
// does not fit the format.
std::string write_mod(const Module& m);
// The module in the Scream Tracker 3 format (up to 16 channels).
std::string write_s3m(const Module& m);
// The module in the Impulse Tracker format (up to 64 channels), with its
// song message and every song of its order.
std::string write_it(const Module& m);

}  // namespace music
