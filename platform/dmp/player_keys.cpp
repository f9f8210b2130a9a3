// Key to action, one row per key; what mute and solo do to the channels.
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
    {'l', Action::StepLoop},
    {'L', Action::StepLoop},
    {key::Tab, Action::NextView},
    {key::F1, Action::ShowChannels},
    {key::F2, Action::ShowPattern},
    {key::F3, Action::ShowMessage},
    {key::F4, Action::ShowNames},
    {key::Up, Action::Up},
    {key::Down, Action::Down},
    {'<', Action::ChannelsLeft},
    {',', Action::ChannelsLeft},           // < without Shift
    {'>', Action::ChannelsRight},
    {'.', Action::ChannelsRight},
    {'q', Action::Mute},
    {'Q', Action::Mute},
    {'s', Action::Solo},
    {'S', Action::Solo},
    {'f', Action::StepFilter},
    {'F', Action::StepFilter},
    {'e', Action::StepStereo},
    {'E', Action::StepStereo},
    {'r', Action::StepRamping},
    {'R', Action::StepRamping},
    {'a', Action::ToggleAmiga},
    {'A', Action::ToggleAmiga},
};

bool alone(const std::vector<bool>& muted, int channel) {
  for (std::size_t c = 0; c < muted.size(); ++c)
    if (muted[c] != (static_cast<int>(c) != channel)) return false;
  return true;
}

}  // namespace

Action action_for_key(int key) {
  if (digit_channel(key) >= 0) return Action::SoloDigit;
  for (const KeyRow& row : kKeys)
    if (row.key == key) return row.action;
  return Action::None;
}

int digit_channel(int key) {
  if (key == '0') return 9;
  if (key >= '1' && key <= '9') return key - '1';
  return -1;
}

std::vector<bool> toggle_mute(std::vector<bool> muted, int channel) {
  if (channel >= 0 && channel < static_cast<int>(muted.size()))
    muted[static_cast<std::size_t>(channel)] = !muted[static_cast<std::size_t>(channel)];
  return muted;
}

std::vector<bool> toggle_solo(std::vector<bool> muted, int channel) {
  if (channel < 0 || channel >= static_cast<int>(muted.size())) return muted;
  const bool give_back = alone(muted, channel);
  for (std::size_t c = 0; c < muted.size(); ++c) muted[c] = !give_back && static_cast<int>(c) != channel;
  return muted;
}

}  // namespace dmp
