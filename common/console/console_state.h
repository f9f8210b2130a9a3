// What the console's output side (console.cpp), its key input
// (console_input.cpp) and its ways out (console_exit.cpp) share: the state
// of this process's console and the few steps each takes of the others'.
// Not for use outside the console.
#pragma once
#include <signal.h>
#include <time.h>

#include "common/screen/ansi_parser.h"
#include "common/screen/ansi_screen.h"
#include "common/console/console.h"
#include "common/terminal/keyboard.h"
#include "common/pixels/pixel_writer.h"
#include "common/screen/screen.h"
#include "common/segment/segment.h"
#include "common/terminal/terminal_writer.h"

namespace console::detail {

struct State {
  segment::Segment* seg = nullptr;
  terminal::Writer* writer = nullptr;
  pixel::Writer* pixels = nullptr;  // the screen goes out as pixels (else as text)
  screen::Screen* screen = nullptr;
  ansi::Parser parser;
  ansi::ScreenExecutor* executor = nullptr;
  keyboard::Decoder decoder;
  bool owner = false;
  bool break_watch = true;
  void (*break_handler)() = nullptr;
  bool input_ended = false;
  bool closed = false;
  bool waiting_for_room = false;
  RepaintListener repaint_listener = nullptr;
  struct timespec last_input_check {};
};

extern State g;
extern volatile sig_atomic_t g_resized;  // set by SIGWINCH

// Output side (console.cpp).
void show_cursor_and_flush();
// A new terminal size repainted, or the wait while it is too small.
void handle_resize();

// Ways out (console_exit.cpp).
// Ends this program as by a hang-up when the console's creator is gone.
void end_if_creator_gone();
// The fatal signals and the exit of this program give the terminal back
// (the owner) and end the child first.
void install_ways_out();

// Key input (console_input.cpp).
// A key from the decoder into the type-ahead (the break key: its handling).
void push_key(int key);
// Reads terminal bytes until at least one key is queued or `timeout_ms`
// passes (-1: no limit). Gives false when input has ended. With
// `blink_meanwhile` the pixel screen's cursor and blinking cells change
// phase during the wait.
bool pump(int timeout_ms, bool blink_meanwhile = true);
// A sequence begun in the keys read so far is finished.
void settle_decoder();
// While a program only writes, the keyboard is looked at now and then.
void check_input_while_writing();

}  // namespace console::detail
