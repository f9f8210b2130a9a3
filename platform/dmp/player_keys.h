// The player's keys as a table: Esc ends, Space pauses and resumes, Left
// and Right go to the previous and next order, PgUp and PgDn to the
// previous and next subsong, + and - change the volume; Tab and 1 to 4
// choose the view, Up and Down scroll it, < and > move the pattern view's
// channels; F, S, R and A step the filter, stereo separation, ramping and
// the Amiga resampler.
#pragma once

namespace dmp {

enum class Action {
  None, End, TogglePause, PreviousOrder, NextOrder, PreviousSubsong, NextSubsong,
  VolumeUp, VolumeDown, NextView, ShowChannels, ShowPattern, ShowMessage, ShowNames,
  ScrollUp, ScrollDown, ChannelsLeft, ChannelsRight,
  StepFilter, StepStereo, StepRamping, ToggleAmiga,
};

// A DOS key code (dos_keys.h): an ordinary key's code, or kExtended | scan
// code for an extended key (0 then the scan code as read).
Action action_for_key(int key);

constexpr int kVolumeStep = 5;

}  // namespace dmp
