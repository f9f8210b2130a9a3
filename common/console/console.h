// The console of a pack program: the 80x25 screen and the keyboard that all
// programs of one run share through the console segment. Every operation
// updates the segment and writes the matching bytes to the terminal at once.
//
// Coordinates here count from 0 (row 0..24, column 0..79); the kit's
// 1-based positions are converted in kit.cpp.
#pragma once
#include <cstdint>
#include <string_view>

#include "common/screen/screen.h"
#include "common/segment/pixel_state.h"
#include "common/segment/terminal_caps.h"

namespace console {

using screen::Cell;
using screen::kCols;
using screen::kRows;

// Attaches to the console segment of the parent pack program, or creates
// one (and then sets the terminal up and restores it on every way out).
// Called by every operation below, so a program may simply start using them.
void open();
bool is_owner();  // this process created the segment and owns the terminal
// What the terminal can do, as the first program of the run found out.
const terminal::Caps& caps();
// How the run draws the screen (text, sixel or kitty) and why.
const pixel::State& pixel_screen();

// --- Output -------------------------------------------------------------
// Bytes through the ANSI.SYS stream interpreter (CR, LF, BS, TAB, BEL, ESC
// sequences), as "type" and a program's own writes do. Byte 26 is written
// as its glyph here; "type" stops at it itself.
void write(std::string_view bytes);
// A positioned write, as screens and fields are drawn: characters put as
// glyphs from the cursor on, no control character interpreted, never
// wrapping or scrolling (what passes column 80 is dropped).
void write_glyphs(std::string_view bytes);
// Glyphs through the teletype, wrapping and scrolling as the stream does,
// no control character interpreted: the echo of a typed line, a file name
// in a line of output.
void teletype_glyphs(std::string_view bytes);
void goto_xy(int col, int row);
int cursor_col();
int cursor_row();
void set_attr(uint8_t attr);
uint8_t attr();
void set_foreground(int colour);   // 0..15, background and blink kept
void set_background(int colour);   // 0..7
void clear();                      // blanks in the current background, cursor home
void fill(int top, int left, int bottom, int right, Cell c);
Cell cell(int row, int col);
void set_cursor_visible(bool visible);
// The blink bit shown as a bright background (pictures that declare iCE
// colours); the next clear of the screen turns it off again.
void set_ice_colours(bool on);
// Cells 8 or 9 pixels wide where the screen is drawn as pixels (and in the
// snapshot), as a picture's SAUCE asks; the next clear makes them 8 again.
void set_letter_spacing(int dots);
// While on, the clears this program's stream makes keep the iCE colours and
// letter spacing it set: they belong to the picture being shown ("type"
// holds them for the picture's own ESC[2J). Clears by anyone else, or
// after, end them as before.
void hold_picture_look(bool on);

// Rectangles, inclusive, as SAVESCREEN and RESTSCREEN take them.
// `out` holds (bottom-top+1)*(right-left+1) cells, row by row.
void save_region(int top, int left, int bottom, int right, Cell* out);
void restore_region(int top, int left, int bottom, int right, const Cell* in);

// Writes what is pending to the terminal. Done before every key wait and
// before a child starts.
void flush();
// The same for a frame of a stream that arrives bit by bit (a paced
// "type"): the pixel screen sends just the cells that changed, not taking
// in the images next to them as it does for a key's echo.
void flush_stream_frame();
// How often a stream that shows byte by byte (a paced "type") flushes: 0,
// after every write, for the text screen; at most once a frame interval
// for the pixel screen, where each flush sends an image.
int64_t stream_flush_interval_ns();

// Bytes a picture viewer writes to the terminal itself (sixel, kitty or
// chafa's symbol output). The cells of the rectangle are marked as drawn
// over; a later repaint or write of them makes the terminal right again.
void raw_output(std::string_view bytes);
void mark_overdrawn(int top, int left, int bottom, int right);
// Draws the whole screen again from the segment (after a resize, a picture).
void repaint();
// This program draws the screen as text even where the run draws pixels
// (the test card shows the terminal's own font); the pixel screen comes
// back whole when the program ends.
void show_as_text();
// The resize notice: called after the console drew the screen again from
// the segment because the terminal changed size (or has room again after
// it was too small), so that a program puts back what the segment does
// not hold. `picture_was_shown`: a picture covered the text cells.
using RepaintListener = void (*)(bool picture_was_shown);
void set_repaint_listener(RepaintListener listener);

// --- Keyboard -----------------------------------------------------------
// One DOS key code: an ordinary key gives its character code; an extended
// key gives 0 and then its scan code at the next read. Waits for a key.
// The break key (Ctrl-\) ends the program here (exit status 255).
int read_key();
// Like read_key but gives -1 when no key comes within `timeout_ms`.
int read_key_timeout(int timeout_ms);
bool key_ready();                  // a key is queued or waiting on the terminal
void clear_keys();                 // empties the type-ahead queue
void stuff_keys(std::string_view codes);  // queued as if typed
int last_key();                    // code of the last key read (0 for none)
// Waits up to `timeout_ms` for keys, which go to the type-ahead queue;
// gives back sooner when one comes. For programs that pace their output:
// the pixel screen sends no blink frame meanwhile (each flush of the
// program draws the cursor and blinking cells as they are at its time).
void wait_for_input(int timeout_ms);
// Takes the first `code` (an ordinary key, not the scan code of an
// extended one) out of the type-ahead queue; the others keep their order.
bool take_key(uint8_t code);

// --- Break key ----------------------------------------------------------
// While true (the default), the break key ends the program at the next key
// read or screen write: pending keys are dropped, "^C" and a line break are
// echoed and the program exits with status 255. RunCommand turns it off
// while its child runs.
void set_break_watch(bool on);
[[noreturn]] void break_exit();
// What the break key does while the watch is on, instead of ending the
// program: an interactive prompt ends only the command it runs. The
// handler is called once the type-ahead is dropped and "^C" and a line
// break are echoed; it must not return (it throws). Null: break_exit.
void set_break_handler(void (*handler)());

// --- Ending -------------------------------------------------------------
// Flushes; the owner restores the terminal (and leaves the last screen on
// the normal screen). Runs from exit() as well.
void close();

}  // namespace console
