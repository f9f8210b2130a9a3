// The terminal's 16 palette entries set to the VGA colours, so that the
// short 16-colour forms show exact colours (PACK_COLOURS=palette), and the
// user's own entries put back on every way out.
#pragma once
#include <cstddef>

#include "common/segment/terminal_caps.h"

namespace terminal {

// ANSI colour index (0..15) of a PC colour (0..15).
int ansi_index(int pc_colour);

// OSC 4 sequences that set the 16 entries to VGA, and that put the user's
// entries back (OSC 104 resets an entry the terminal did not report).
// `out` holds at least kPaletteSequenceRoom bytes.
constexpr std::size_t kPaletteSequenceRoom = 16 * 32;
std::size_t vga_palette_sequence(char* out);
std::size_t user_palette_sequence(const Caps& caps, char* out);

// Sets the VGA entries on `out_fd` and records the way back with the
// terminal's undo (run on every way out, signals included).
void set_vga_palette(int out_fd, Caps& caps);

}  // namespace terminal
