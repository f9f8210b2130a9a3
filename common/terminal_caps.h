// What the terminal can do, as it answered the start-up queries (or as the
// environment suggests where it could not be asked). The first program
// fills it in once; it lives in the console segment, so later programs do
// not ask again. The screen writers and the picture output read it.
#pragma once
#include <cstdint>

namespace terminal {

struct Caps {
  uint8_t probed;           // the terminal was asked (input and output a tty)
  uint8_t answered;         // it answered the device-attributes sentinel
  uint8_t sixel;            // primary device attributes include 4
  uint8_t kitty;            // it answered the kitty graphics query
  uint8_t truecolour;       // 24-bit colour sequences are shown exactly
  uint8_t palette;          // it answered OSC 4: its 16 entries may be set
  uint8_t ambiguous_wide;   // a character of ambiguous width takes two cells
  uint8_t under_tmux;       // TMUX is set
  uint16_t cell_width;      // pixels of one cell, 0 unknown
  uint16_t cell_height;
  uint16_t cols, rows;      // the terminal's size when asked, 0 unknown
  char version[64];         // XTVERSION's answer, NUL-terminated, may be empty
  // The user's palette entries 0..15 as the terminal reported them, put
  // back on every way out when the pack set its own.
  uint8_t user_palette[16][3];
  uint8_t palette_set;      // the pack's VGA entries are in the terminal now
};

}  // namespace terminal
