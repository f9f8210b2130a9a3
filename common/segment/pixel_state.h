// What the pixel screen keeps in the console segment, so that a child
// continues drawing where its parent stopped: the mode chosen at start, the
// letter spacing of the picture on screen, the cursor as last drawn and the
// images the terminal holds.
#pragma once
#include <cstdint>

namespace pixel {

enum Mode : uint8_t { kText = 0, kSixel = 1, kKitty = 2 };

// Kitty images covering parts of the screen; more than this and the whole
// screen is sent again as one.
constexpr int kMaxPatches = 48;

struct Patch {
  uint32_t id;
  uint8_t top, left, rows, cols;
};

struct State {
  uint8_t mode;               // Mode: how the screen goes to the terminal
  uint8_t nine_dots;          // cells 9 pixels wide (SAUCE letter spacing), until the next clear
  uint8_t cursor_hidden;      // the program hid the cursor
  uint8_t whole_pending;      // the terminal's picture of the screen is unknown: send it whole
  uint8_t overdrawn;          // a picture covers the screen; left alone until a cell changes
  uint8_t blink_drawn;        // blinking cells were last drawn in their shown phase
  uint8_t cursor_drawn;       // the cursor underline was last drawn (at cursor_row/col)
  uint8_t drawn_nine_dots;    // letter spacing of what the terminal shows
  int16_t cursor_row, cursor_col;
  uint16_t cell_width, cell_height;  // the terminal's cell in pixels (the screen is scaled to its window)
  int16_t drawn_left, drawn_top;      // where the terminal shows the screen, in window pixels
  int16_t drawn_width, drawn_height;  // (all 0 when unknown)
  uint32_t next_id;           // next kitty image id
  uint16_t patch_count;
  Patch patches[kMaxPatches];
  char reason[96];            // why this mode was chosen, for the test card
};

// Brings every field of a state read from a segment another process can
// write into its range (an attaching program trusts none of them).
void keep_in_bounds(State& st);

}  // namespace pixel
