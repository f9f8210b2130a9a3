// The console segment: the state that every program of one run of the pack
// shares, because on DOS they shared the video memory, the keyboard buffer
// and the current directory. The first pack program creates it (a small
// file mapped into memory, named by PACK_CONSOLE in the environment of
// every child); the others attach. Only one program runs at a time (the
// parent waits for its child), so nothing is locked.
//
// The file is the user's alone: a directory of its own (mode 0700) holds
// it, made with O_EXCL and O_NOFOLLOW, mode 0600, its space reserved. An
// attaching program checks owner, mode and size, and trusts no field of it
// unchecked: it is memory that another process can write. Until the first
// program starts a child, its segment is plain memory and has no file.
#pragma once
#include <cstddef>
#include <cstdint>
#include <sys/types.h>

#include <string_view>

#include "common/segment/music_status.h"
#include "common/segment/pixel_state.h"
#include "common/screen/screen.h"
#include "common/segment/terminal_caps.h"
#include "common/segment/terminal_saved.h"

namespace segment {

constexpr uint32_t kMagic = 0x44524156;  // "DRAV"
constexpr uint32_t kVersion = 8;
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
  // Rows (bit r) whose end the terminal erased and nothing wrote since: a
  // terminal that reads back only up to a row's last written cell (tmux's
  // capture-pane, its copy mode) gets the row's last cell written.
  uint32_t tails_erased;
  uint8_t truecolour;           // 24-bit colour sequences, else the 16 ANSI colours
  uint8_t ice_colours;          // blink bit shown as bright background
  uint8_t terminal;             // a terminal is attached to the output
  uint8_t overdrawn;            // a picture was drawn over the text cells
  // The program showing a picture that declared iCE colours or 9-dot
  // letters: its own clears (a picture that starts with ESC[2J) keep them.
  pid_t picture_holder;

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

  // The terminal as the user had it, and the bytes that put it back.
  terminal::Saved saved;

  // What the music runner plays, for any program to show (music_status.h:
  // the one part written while another program reads).
  music_status::Shared music;

  // The sound layer's note that no device plays ("No sound device ...;
  // playing silently") has been given in this run: it is given once, by
  // the first program that finds no device.
  uint8_t sound_noted;
};

// The segment of this process: attaches to PACK_CONSOLE or creates one.
// `created` tells which happened. A PACK_CONSOLE that fails the checks is
// refused with a line on standard error, and the program keeps a console
// of its own.
Segment* get(bool* created = nullptr);
// A segment at a given path (the test harness creates one for its
// program): a new file, never one that is there already.
Segment* create_at(const char* path);
// Attaches to the segment at `path` after checking it; on refusal gives
// null and, when `why` is given, the reason.
Segment* attach_at(const char* path, char* why = nullptr, std::size_t why_size = 0);

// Gives the segment this process created a file that its children attach
// to (PACK_CONSOLE in the environment), made when the first child is about
// to start. False when none could be made: the children then keep
// consoles of their own, and note() says why.
bool share();
// Why the segment could not be shared, empty when it could; said on
// standard error (by the console, after the terminal is given back).
const char* note();
// Removes the file and directory of a segment this process created. Safe
// in a signal handler.
void remove_own();
const char* own_path();

// Every index and position of the segment brought into range (cursor,
// attribute, queue, drive, directories, the saved terminal): called
// before the fields are used, after anything else may have written them.
void keep_in_bounds(Segment* s);
// The same for the few fields each console operation reads (cursor, wrap,
// last key, queue): cheap enough for every call.
void keep_cursor_and_queue_in_bounds(Segment* s);

// The current directory of `drive` ('A'..'Z') as the segment keeps it:
// empty when never set, "\" when what is there is no DOS directory (one
// that could lead out of the drive, or without its end).
std::string_view current_dir(const Segment* s, char drive);

// The program that created the segment this process attached to is gone
// (for a program that created its own: never). Safe in a signal handler.
bool creator_gone();
// A descriptor that becomes readable when that program ends, -1 if none.
int creator_fd();
// Removes the file and directory of the segment attached to, for the
// program that gave the terminal back after its creator was gone. Safe in
// a signal handler.
void remove_abandoned();

// Type-ahead queue.
bool queue_push(Segment* s, uint8_t code);
int queue_pop(Segment* s);  // -1 when empty
void queue_clear(Segment* s);

}  // namespace segment
