// One ANSI or ASCII picture of a pack: first as DOS shows it, the bytes
// through the console's ANSI.SYS stream as they arrive (at PACK_BAUD's pace
// when it is set); then, for a picture taller or wider than the screen,
// its whole canvas, scrolled with the arrows, PgUp, PgDn, Home and End as
// in an art viewer. A picture wider than 80 columns (SAUCE says so) is
// shown from its canvas at once: DOS would wrap its rows.
#pragma once
#include <string>

#include "art_canvas.h"
#include "pack_files.h"

namespace packview {

enum class ViewEnd { Key, Escape };

// The file's bytes without its SAUCE, its comments and the DOS EOF byte.
std::string art_bytes(const Entry& e);
// The canvas of a picture, as wide as its SAUCE says (80 at least).
Canvas canvas_of(const Entry& e, const std::string& bytes);

// The 80x25 window of the canvas at (top, left), on the console.
void draw_window(const Canvas& canvas, int top, int left);

// Until a key that is not a scroll key (or `I`, which shows the record).
ViewEnd view_art(const Entry& e);

// The slideshow's showing: the picture as it arrives, then a tall one
// scrolled down at a readable pace, then held; any key ends it early (the
// key is used up). Gives true when a key came.
bool slide_art(const Entry& e, int hold_ms);

// The SAUCE record and its comments, until a key.
void show_record(const Entry& e);

}  // namespace packview
