// Key to action, one row per key.
#include "player_keys.h"

namespace dmp {
namespace {

constexpr int kExtended = 0x100;

struct KeyRow {
  int key;
  Action action;
};

constexpr KeyRow kKeys[] = {
    {27, Action::End},
    {' ', Action::TogglePause},
    {kExtended | 75, Action::PreviousOrder},  // Left
    {kExtended | 77, Action::NextOrder},      // Right
    {'+', Action::VolumeUp},
    {'=', Action::VolumeUp},  // + without Shift
    {kExtended | 78, Action::VolumeUp},    // grey + of the keypad
    {'-', Action::VolumeDown},
    {kExtended | 74, Action::VolumeDown},  // grey - of the keypad
};

}  // namespace

Action action_for_key(int key) {
  for (const KeyRow& row : kKeys)
    if (row.key == key) return row.action;
  return Action::None;
}

}  // namespace dmp
