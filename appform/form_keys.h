// Keys as the form reads them: an ordinary key is its character code, an
// extended key is kExtended plus its scan code (the console gives 0 and
// then the scan code). LASTKEY is the last key read this way.
#pragma once
#include <string_view>

namespace form {

namespace key {
constexpr int kExtended = 0x100;
constexpr int Up = kExtended | 72, Down = kExtended | 80;
constexpr int Left = kExtended | 75, Right = kExtended | 77;
constexpr int Home = kExtended | 71, End = kExtended | 79;
constexpr int PgUp = kExtended | 73, PgDn = kExtended | 81;
constexpr int Ins = kExtended | 82, Del = kExtended | 83;
constexpr int CtrlLeft = kExtended | 115, CtrlRight = kExtended | 116;
constexpr int CtrlHome = kExtended | 119, ShiftTab = kExtended | 15;
constexpr int Backspace = 8, Tab = 9, Enter = 13, Esc = 27, Space = 32;
constexpr int CtrlT = 20, CtrlU = 21, CtrlW = 23, CtrlY = 25;
constexpr int CtrlBackspace = 127;
}  // namespace key

// Waits for a key and gives it (extended keys as one value).
int READ_KEY();
// The last key READ_KEY gave; 0 before the first.
int LASTKEY();
// Empties the type-ahead and queues the text's characters as keys; a ";"
// is queued as Enter.
void STUFF_KEYS(std::string_view text);
// A tone of `frequency` Hz for `ticks` clock ticks (1/18.2 s): the bell
// and the wait; below 20 Hz only the wait.
void TONE(int frequency, int ticks);

}  // namespace form
