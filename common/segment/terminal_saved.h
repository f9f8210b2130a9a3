// The terminal as the user had it before the first program set it up, and
// the bytes that put its screen back. It lives in the console segment, so
// that when the program that set the terminal up is gone (killed), the
// program of the run that notices first can still give the terminal back.
//
// The undo bytes are a stack: each change of the terminal's modes pushes
// the bytes that reverse it in front of the others (terminal::add_undo),
// and a restore writes them all, newest first. A mode added later (a
// palette set, a pixel screen) needs nothing more than its own push.
#pragma once
#include <termios.h>

#include <cstdint>

namespace terminal {

constexpr int kUndoBytes = 1024;

struct Saved {
  uint8_t set_up;        // the terminal is in the pack's modes now
  uint8_t have_termios;  // `termios` holds the user's settings
  uint8_t termios_fd;    // the side they were read from: 0 input, 1 output
  uint8_t restored;      // taken, atomically, by the program that puts it back
  uint16_t undo_length;  // bytes of `undo` in use
  struct termios termios;
  char undo[kUndoBytes];
};

}  // namespace terminal
