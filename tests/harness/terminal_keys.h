// The bytes a terminal (xterm and its kin) sends for the keys the program
// tests press, by name: terminal_key::Down, terminal_key::Enter.
#pragma once
#include <string>

namespace terminal_key {

inline const std::string Up = "\x1b[A", Down = "\x1b[B", Right = "\x1b[C", Left = "\x1b[D";
inline const std::string Home = "\x1b[H", End = "\x1b[F", PgUp = "\x1b[5~", PgDn = "\x1b[6~";
inline const std::string Ins = "\x1b[2~", Del = "\x1b[3~", F1 = "\x1bOP";
inline const std::string Enter = "\r", Esc = "\x1b", Tab = "\t", Backspace = "\x7f", CtrlC = "\x03";
// Ctrl-\, which the console takes for the break key.
inline const std::string Break = "\x1c";

}  // namespace terminal_key
