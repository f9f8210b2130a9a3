// Key to action, one row per key.
#include "player_keys.h"

#include "common/dos/dos_keys.h"

namespace dmp {
namespace {

struct KeyRow {
  int key;
  Action action;
};

constexpr KeyRow kKeys[] = {
    {key::Esc, Action::End},
    {key::Space, Action::TogglePause},
    {key::Left, Action::PreviousOrder},
    {key::Right, Action::NextOrder},
    {key::PgUp, Action::PreviousSubsong},
    {key::PgDn, Action::NextSubsong},
    {'+', Action::VolumeUp},
    {'=', Action::VolumeUp},  // + without Shift
    {key::GreyPlus, Action::VolumeUp},     // of the keypad
    {'-', Action::VolumeDown},
    {key::GreyMinus, Action::VolumeDown},  // of the keypad
    {key::Tab, Action::NextView},
    {'1', Action::ShowChannels},
    {'2', Action::ShowPattern},
    {'3', Action::ShowMessage},
    {'4', Action::ShowNames},
    {key::Up, Action::ScrollUp},
    {key::Down, Action::ScrollDown},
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
