// Small Impulse Tracker modules made in code for the tests: orders with
// the skip and end markers (several subsongs in one file), a song message,
// named samples, silent stretches. One looped square-wave sample sounds
// under every sample name, so a note holds until it is cut.
#pragma once
#include <string>
#include <vector>

namespace audio_test {

constexpr int kNoteCut = 254;   // "^^^": the channel falls silent
constexpr int kSkipOrder = 254; // "+++" in the order list
constexpr int kEndOrder = 255;  // "---": the end of a song

struct TestEvent {
  int row = 0, channel = 0;
  int note = -1;         // 0..119 (C-0 is 0, C-5 is 60), kNoteCut, -1 none
  int sample = 0;        // 1-based, 0 none
  int volume = -1;       // 0..64, -1 none
  int command = 0;       // 1 is A, 2 is B ...; 0 none
  int param = 0;
};

struct TestPattern {
  int rows = 64;
  std::vector<TestEvent> events;
};

struct TestModule {
  std::string title;
  std::string message;   // lines joined by '\n'
  int channels = 4;
  int speed = 6, tempo = 125;
  std::vector<int> order;              // pattern numbers, kSkipOrder, kEndOrder
  std::vector<TestPattern> patterns;
  std::vector<std::string> sample_names = {"square"};
};

std::string write_it(const TestModule& m);

// Three songs divided by the end marker: pattern 0, then 1, then 2, each a
// few seconds of notes on four channels.
TestModule three_song_module();

// Two songs and a fragment between them. Song 1: order 0 (32 rows, 3.84 s)
// jumps over order 1 to order 2 (16 rows) and ends at the end marker of
// order 3. Order 1 (8 rows, 0.96 s), which only that jump skips, is the
// fragment the library counts as a subsong of its own. Song 2: order 4
// (48 rows, 5.76 s), which loops to itself.
constexpr double kJumpSongSeconds = 5.76, kFragmentSeconds = 0.96, kLoopingSongSeconds = 5.76;
TestModule jump_fragment_module();

// Notes on four channels with volumes changing every other row for
// kSoundSeconds, cut, then silence to the end of kSilentSeconds more; with
// a song message of two lines ("Greetings to all", "who listen").
constexpr double kSoundSeconds = 28 * 0.12, kSilentSeconds = 36 * 0.12;
TestModule notes_then_silence_module();

}  // namespace audio_test
