// The player's keys as a table: Esc ends, Space pauses and resumes, Left
// and Right go to the previous and next order, PgUp and PgDn to the
// previous and next subsong, + and - change the volume, L steps the loop
// mode; Tab and F1 to F4 choose the view, Up and Down select a channel in
// the channel and pattern views and scroll the others, < and > move the
// pattern view's channels; q mutes the selected channel, s solos it, a
// digit solos channel 1 to 10 (0 is 10); F, E, R and A step the filter,
// stereo separation, ramping and the Amiga resampler.
#pragma once
#include <vector>

namespace dmp {

enum class Action {
  None, End, TogglePause, PreviousOrder, NextOrder, PreviousSubsong, NextSubsong,
  VolumeUp, VolumeDown, StepLoop, NextView, ShowChannels, ShowPattern, ShowMessage, ShowNames,
  Up, Down, ChannelsLeft, ChannelsRight, Mute, Solo, SoloDigit,
  StepFilter, StepStereo, StepRamping, ToggleAmiga,
};

// A DOS key code (dos_keys.h): an ordinary key's code, or kExtended | scan
// code for an extended key (0 then the scan code as read).
Action action_for_key(int key);
// The channel (0-based) a digit key solos: '1' is 0, '0' is 9; -1 for
// any other key.
int digit_channel(int key);

// The mute of each channel after q on `channel`: muted, or given back when
// it was muted.
std::vector<bool> toggle_mute(std::vector<bool> muted, int channel);
// After s or a digit on `channel`: it alone sounds, or every channel again
// when it already sounded alone.
std::vector<bool> toggle_solo(std::vector<bool> muted, int channel);

constexpr int kVolumeStep = 5;

}  // namespace dmp
