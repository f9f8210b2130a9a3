// What the terminal can do, as it answered the start-up queries (or as its
// environment suggests where it could not be asked). The first program
// fills it in once; it lives in the console segment, so later programs do
// not ask again. The screen writers and the picture output read it.
#pragma once
#include <cstdint>

namespace terminal {

// How the 16 PC colours are sent (PACK_COLOURS=palette|24bit|16).
enum Colours : uint8_t {
  kColours16 = 0,       // the 16 ANSI colours in the terminal's own palette
  kColours24bit = 1,    // exact VGA RGB, 38;2;r;g;b
  kColoursPalette = 2,  // the terminal's 16 entries set to VGA, sent in the 16-colour forms
};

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

  // Which of the answers came (the flags above say what they said).
  uint8_t width_answered;   // the cursor position after the ambiguous character
  uint8_t cell_source;      // where cell_width/height come from: CellSource
  uint16_t palette_mask;    // bit n: entry n answered
  uint8_t colours;          // Colours, as chosen (setting, answers, environment)
  uint8_t colours_forced;   // PACK_COLOURS chose it
  uint16_t wait_ms;         // how long the start-up waited for the answers
  // The largest sixel image the terminal draws (XTSMGRAPHICS), 0 unknown:
  // xterm drops a larger one whole.
  uint16_t sixel_max_width, sixel_max_height;
  // 24-bit colour as the terminal said it (DECRQSS of SGR after setting a
  // 24-bit background, or XTGETTCAP RGB/Tc), not as the environment says.
  uint8_t truecolour_answered;
  // The terminal's own foreground and background (OSC 10/11): bit 0 the
  // foreground answered, bit 1 the background.
  uint8_t default_answered;
  uint8_t default_fg[3], default_bg[3];
};

enum CellSource : uint8_t {
  kCellUnknown = 0,
  kCellAnswered = 1,      // CSI 16 t
  kCellWindowPixels = 2,  // the window's size in pixels (TIOCGWINSZ, CSI 14 t) over rows and columns
};

}  // namespace terminal
