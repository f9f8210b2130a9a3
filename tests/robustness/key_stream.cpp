// The key generator: a table of key groups with their weights; a draw
// picks a group, then a key of it.
#include "key_stream.h"

#include <random>

namespace robust {
namespace {

const char* const kEditing[] = {"BSpace", "Tab", "BTab", "IC", "DC"};
const char* const kArrows[] = {"Up", "Down", "Left", "Right"};
const char* const kPaging[] = {"PPage", "NPage", "Home", "End"};
const char* const kFunction[] = {"F1", "F2", "F3", "F4", "F5", "F6", "F7", "F8", "F9", "F10"};
const char* const kControlNamed[] = {"C-Left", "C-Right", "C-Home"};
// Accented letters of code page 437 as a UTF-8 terminal sends them.
const char* const kAccented[] = {"\xc3\xa9", "\xc3\xbc", "\xc3\x9f", "\xc3\x91"};

// N is taken from the array, so a table can grow without a change here, but a new length changes
// which keys a given seed gives.
template <size_t N>
Key pick_name(std::mt19937& rng, const char* const (&names)[N]) {
  return {Key::Kind::Name, names[rng() % N]};
}

}  // namespace

// The count only ends the loop and never enters a draw, so with the same seed and mix a longer
// stream begins with the keys of a shorter one.
std::vector<Key> random_keys(uint32_t seed, int count, const KeyMix& mix) {
  std::mt19937 rng(seed);
  // The order here is the order of the case numbers below; the two must change together.
  const int weights[] = {mix.printable, mix.enter, mix.escape, mix.editing, mix.arrows,
                         mix.paging,    mix.function, mix.control, mix.other};
  int total = 0;
  for (int w : weights) total += w;
  std::vector<Key> keys;
  keys.reserve(static_cast<size_t>(count));
  while (static_cast<int>(keys.size()) < count) {
    // The weights must not sum to zero, as the sum is the divisor. The draw stays below it, so the
    // walk stops inside the table: with the default mix, 56 less 50 less 5 leaves 1, which is
    // under 2, so group 2.
    int draw = static_cast<int>(rng() % static_cast<uint32_t>(total));
    int group = 0;
    while (draw >= weights[group]) draw -= weights[group++];
    switch (group) {
      case 0: keys.push_back({Key::Kind::Bytes, std::string(1, static_cast<char>(32 + rng() % 95))}); break;
      case 1: keys.push_back({Key::Kind::Name, "Enter"}); break;
      case 2: keys.push_back({Key::Kind::Name, rng() % 2 ? "Escape" : "C-c"}); break;
      case 3: keys.push_back(pick_name(rng, kEditing)); break;
      case 4: keys.push_back(pick_name(rng, kArrows)); break;
      case 5: keys.push_back(pick_name(rng, kPaging)); break;
      case 6: keys.push_back(pick_name(rng, kFunction)); break;
      case 7: {
        // Ctrl-A..Ctrl-Z but Ctrl-C (a leave key, counted above); Ctrl-\,
        // the break key, is not among them.
        uint32_t n = rng() % 28;
        if (n < 25) {
          // Steps over 'c': n = 1 gives 'b', 2 gives 'd' and 24 gives 'z'.
          char letter = static_cast<char>('a' + (n < 2 ? n : n + 1));
          keys.push_back({Key::Kind::Name, std::string("C-") + letter});
        } else {
          // n is 25..27 here, one value for each name in the table.
          keys.push_back({Key::Kind::Name, kControlNamed[n - 25]});
        }
        break;
      }
      default:
        if (rng() % 2) keys.push_back({Key::Kind::Name, std::string("M-") + static_cast<char>('a' + rng() % 26)});
        else keys.push_back({Key::Kind::Bytes, kAccented[rng() % 4]});
        break;
    }
  }
  return keys;
}

// Bytes are quoted, so a typed space stands apart from the separator and a typed word from a key
// name.
std::string describe(const std::vector<Key>& keys) {
  std::string out;
  for (const Key& k : keys) {
    if (!out.empty()) out += ' ';
    if (k.kind == Key::Kind::Name) out += k.value;
    else out += '"' + k.value + '"';
  }
  return out;
}

}  // namespace robust
