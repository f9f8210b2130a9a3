// The keys that leave the pack from whatever screen it shows: the screen
// is read, recognised by what the user sees on it, and answered as a user
// on the way out answers it (Exit! in a menu, Esc on a form page, "Exit"
// in the confirmation box, "n" to the installer), until the program ends.
#pragma once
#include <string>

#include "program_run.h"

namespace robust {

struct LeaveReport {
  bool ended = false;       // the program ended within the bounds
  int steps = 0;            // screens answered
  std::string trail;        // what was recognised and pressed, in order
  std::string last_screen;  // the screen when it gave up
};

LeaveReport leave(ProgramRun& run, int max_steps = 80, int timeout_ms = 25000);

// The screen once it has stopped changing (or after `limit_ms`).
std::string settled_screen(const harness::TmuxPane& pane, int limit_ms = 800);

}  // namespace robust
