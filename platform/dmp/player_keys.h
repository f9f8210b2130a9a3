// The player's keys as a table: Esc ends, Space pauses and resumes, Left
// and Right go to the previous and next order, + and - change the volume.
#pragma once

namespace dmp {

enum class Action { None, End, TogglePause, PreviousOrder, NextOrder, VolumeUp, VolumeDown };

// A DOS key code: an ordinary key's code, or 0x100 | scan code for an
// extended key (0 then the scan code as read).
Action action_for_key(int key);

constexpr int kVolumeStep = 5;

}  // namespace dmp
