// The console segment: the state that every program of one run of the pack
// shares, because on DOS they shared the video memory, the keyboard buffer
// and the current directory. The first pack program creates it (a small
// file mapped into memory, named by PACK_CONSOLE in the environment of
// every child); the others attach. Only one program runs at a time (the
// parent waits for its child), so nothing is locked.
#pragma once
#include <cstdint>
#include <sys/types.h>

#include "pixel_state.h"
#include "screen.h"
#include "terminal_caps.h"

namespace segment {

constexpr uint32_t kMagic = 0x44524156;  // "DRAV"
constexpr uint32_t kVersion = 5;
constexpr int kKeyQueue = 256;
constexpr int kDirLength = 128;

struct Segment {
  uint32_t magic;
  uint32_t version;
  pid_t owner;                  // the program that set the terminal up

  screen::Model model;

  // What the terminal shows right now, so that the next writer (maybe a
  // child) continues without resending: cursor and attribute, -1 unknown.
  int term_row, term_col, term_attr;
  uint8_t truecolour;           // 24-bit colour sequences, else the 16 ANSI colours
  uint8_t ice_colours;          // blink bit shown as bright background
  uint8_t terminal;             // a terminal is attached to the output
  uint8_t overdrawn;            // a picture was drawn over the text cells

  // What the terminal answered to the start-up queries.
  terminal::Caps caps;
  // The screen drawn as pixels: its mode and what the terminal holds.
  pixel::State pixel;

  // Keyboard type-ahead: DOS key codes (an extended key takes two entries).
  uint8_t keys[kKeyQueue];
  uint16_t key_head, key_count;
  int last_key;

  // DOS current drive and the current directory of each drive.
  char drive;
  char dirs[26][kDirLength];
};

// The segment of this process: attaches to PACK_CONSOLE or creates one.
// `created` tells which happened.
Segment* get(bool* created = nullptr);
// A segment at a given path (the test harness creates one for its program).
Segment* create_at(const char* path);
Segment* attach_at(const char* path);
// Removes the file of a segment this process created.
void remove_own();
const char* own_path();

// Type-ahead queue.
bool queue_push(Segment* s, uint8_t code);
int queue_pop(Segment* s);  // -1 when empty
void queue_clear(Segment* s);

}  // namespace segment
