// The time of day with hundredths of a second, which seeds every random
// draw. Tests fix it with PACK_CLOCK=HH:MM:SS.CC (the same value every read)
// or by set_clock_source().
#pragma once

namespace pack_clock {

struct TimeOfDay {
  int hour = 0, minute = 0, second = 0, hundredths = 0;
};

TimeOfDay now();
using Source = TimeOfDay (*)();
void set_source(Source source);  // nullptr: the real clock (or PACK_CLOCK)

}  // namespace pack_clock
