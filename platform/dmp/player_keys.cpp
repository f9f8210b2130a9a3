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
    {kExtended | 73, Action::PreviousSubsong},  // PgUp
    {kExtended | 81, Action::NextSubsong},      // PgDn
    {'+', Action::VolumeUp},
    {'=', Action::VolumeUp},  // + without Shift
    {kExtended | 78, Action::VolumeUp},    // grey + of the keypad
    {'-', Action::VolumeDown},
    {kExtended | 74, Action::VolumeDown},  // grey - of the keypad
    {9, Action::NextView},                 // Tab
    {'1', Action::ShowChannels},
    {'2', Action::ShowPattern},
    {'3', Action::ShowMessage},
    {'4', Action::ShowNames},
    {kExtended | 72, Action::ScrollUp},    // Up
    {kExtended | 80, Action::ScrollDown},  // Down
    {'<', Action::ChannelsLeft},
    {',', Action::ChannelsLeft},           // < without Shift
    {'>', Action::ChannelsRight},
    {'.', Action::ChannelsRight},
    {'f', Action::StepFilter},
    {'F', Action::StepFilter},
    {'s', Action::StepStereo},
    {'S', Action::StepStereo},
    {'r', Action::StepRamping},
    {'R', Action::StepRamping},
    {'a', Action::ToggleAmiga},
    {'A', Action::ToggleAmiga},
};

}  // namespace

Action action_for_key(int key) {
  for (const KeyRow& row : kKeys)
    if (row.key == key) return row.action;
  return Action::None;
}

}  // namespace dmp
