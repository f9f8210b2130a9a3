// Keys for the tests as the console gives them: ordinary keys are their
// character, extended keys 0 and then the scan code.
#pragma once
#include <string>

namespace keys {
inline std::string ext(int scan) { return std::string(1, '\0') + static_cast<char>(scan); }
inline const std::string Up = ext(72), Down = ext(80), Left = ext(75), Right = ext(77);
inline const std::string Home = ext(71), End = ext(79), PgUp = ext(73), PgDn = ext(81);
inline const std::string Ins = ext(82), Del = ext(83), CtrlLeft = ext(115), CtrlRight = ext(116);
inline const std::string CtrlHome = ext(119), ShiftTab = ext(15);
inline const std::string Enter = "\r", Esc = "\x1b", Tab = "\t", Backspace = "\b";
inline const std::string CtrlT = "\x14", CtrlU = "\x15", CtrlW = "\x17", CtrlY = "\x19", CtrlBackspace = "\x7f";
}  // namespace keys
