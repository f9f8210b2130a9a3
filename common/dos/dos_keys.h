// The DOS keys by name. The console gives an ordinary key as its character
// code (Enter 13, Esc 27) and an extended key as 0 and then its scan code
// (Up: 0, 72). Where one value stands for either kind, an extended key is
// kExtended plus its scan code: key::Up is kExtended | key::scan::Up.
#pragma once

namespace key {

// The scan codes of the extended keys, as the BIOS gives them after the 0.
namespace scan {
constexpr int ShiftTab = 15;
constexpr int F1 = 59, F2 = 60, F3 = 61, F4 = 62, F5 = 63, F6 = 64, F7 = 65, F8 = 66, F9 = 67, F10 = 68;
constexpr int Home = 71, Up = 72, PgUp = 73, GreyMinus = 74, Left = 75, Centre = 76, Right = 77, GreyPlus = 78;
constexpr int End = 79, Down = 80, PgDn = 81, Ins = 82, Del = 83;
constexpr int CtrlLeft = 115, CtrlRight = 116, CtrlEnd = 117, CtrlPgDn = 118, CtrlHome = 119;
constexpr int CtrlPgUp = 132, CtrlUp = 141, CtrlDown = 145;
}  // namespace scan

constexpr int kExtended = 0x100;

constexpr int ShiftTab = kExtended | scan::ShiftTab;
constexpr int F1 = kExtended | scan::F1, F2 = kExtended | scan::F2, F3 = kExtended | scan::F3;
constexpr int F4 = kExtended | scan::F4, F5 = kExtended | scan::F5, F6 = kExtended | scan::F6;
constexpr int F7 = kExtended | scan::F7, F8 = kExtended | scan::F8, F9 = kExtended | scan::F9;
constexpr int F10 = kExtended | scan::F10;
constexpr int Up = kExtended | scan::Up, Down = kExtended | scan::Down;
constexpr int Left = kExtended | scan::Left, Right = kExtended | scan::Right;
constexpr int Home = kExtended | scan::Home, End = kExtended | scan::End;
constexpr int PgUp = kExtended | scan::PgUp, PgDn = kExtended | scan::PgDn;
constexpr int Ins = kExtended | scan::Ins, Del = kExtended | scan::Del;
constexpr int GreyPlus = kExtended | scan::GreyPlus, GreyMinus = kExtended | scan::GreyMinus;
constexpr int CtrlLeft = kExtended | scan::CtrlLeft, CtrlRight = kExtended | scan::CtrlRight;
constexpr int CtrlHome = kExtended | scan::CtrlHome, CtrlEnd = kExtended | scan::CtrlEnd;

// Ordinary keys: their character codes.
constexpr int CtrlA = 1, CtrlC = 3, CtrlD = 4, CtrlF = 6, Backspace = 8, Tab = 9, Enter = 13, CtrlS = 19;
constexpr int CtrlT = 20, CtrlU = 21, CtrlW = 23, CtrlY = 25, Esc = 27, Space = 32, CtrlBackspace = 127;

}  // namespace key
