// DOS's device names: a file name whose base is one of them (with any
// extension, in any directory) names the device, not a file.
#pragma once
#include <string_view>

namespace dos {

enum class Device { None, Nul, Con, Aux, Prn, Com, Lpt, Clock };

// The device a path's last name stands for (e.g. "C:\X\nul.txt" is NUL).
Device device_of(std::string_view path);

}  // namespace dos
