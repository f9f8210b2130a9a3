// Random keys as a user's hands give them, seeded and reproducible: the
// same seed gives the same keys on every machine (std::mt19937 is fixed by
// the standard; the mapping onto keys is ours). The break key is never in
// a stream.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "tmux.h"

namespace robust {

// One key press: a tmux key name ("Up", "F5", "C-a") or bytes sent as
// they are (printable characters, UTF-8 letters).
using Key = harness::PaneKey;
inline Key name(const char* n) { return {Key::Kind::Name, n}; }   // a key by its tmux name
inline Key bytes(const char* b) { return {Key::Kind::Bytes, b}; }  // bytes as they are

// How often each kind of key comes, in parts of the whole.
struct KeyMix {
  int printable = 50;  // characters 32..126
  int enter = 5;
  int escape = 2;      // Esc and Ctrl-C: the keys that leave screens
  int editing = 6;     // Backspace, Tab, Shift-Tab, Ins, Del
  int arrows = 16;     // Up, Down, Left, Right
  int paging = 4;      // PgUp, PgDn, Home, End
  int function = 3;    // F1..F10
  int control = 4;     // Ctrl-A..Ctrl-Z but Ctrl-C, Ctrl-Left/Right/Home
  int other = 2;       // Alt-letters, accented letters
};

std::vector<Key> random_keys(uint32_t seed, int count, const KeyMix& mix = {});

// Keys as a readable line for failure messages: Up "a" Enter ...
std::string describe(const std::vector<Key>& keys);

}  // namespace robust
