// Terminal set-up by the program that owns it (raw input, alternate screen,
// scroll region) and the undo of every change it and later programs make.
#pragma once
#include <string_view>

#include "common/segment/terminal_saved.h"

namespace terminal {

// Terminal set-up by the program that owns it: raw input, alternate screen,
// scroll region of 25 rows. The user's settings and the undo of every
// change are kept in `saved` (in the console segment); restore() puts them
// back (also from a signal handler: it only writes saved bytes).
void setup(int in_fd, int out_fd, Saved* saved);
// A later change of the terminal's modes (its palette set, a pixel screen)
// records the bytes that reverse it: they are written before the undo of
// the earlier changes. False when there is no room, or nothing was set up.
bool add_undo(std::string_view bytes);
void restore();
bool is_set_up();
// For a program whose console's creator is gone: puts the terminal back
// from the segment (once for the whole run; false when another program
// did, or nothing was set up). Safe in a signal handler. SIGTTOU is
// ignored from then on: the program is to end.
bool restore_for_gone_creator(Saved* saved);
// Size of the terminal, 0 when unknown.
void size(int out_fd, int* cols, int* rows);

}  // namespace terminal
