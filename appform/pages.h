// The two entry pages of the application form. Each draws the whole
// screen, places its fields, runs the read and returns; LASTKEY tells how
// the page was left.
#pragma once

namespace drav {

// The frame both pages share: the double-line border, the shaded band with
// the title, the line under it.
void DRAW_FRAME();
// The foot of both pages: a shaded row with "Press ESC to Exit".
void DRAW_FOOT();

// A page drawn with its fields placed in GETLIST, without the read.
void DRAW_PAGE1();
void DRAW_PAGE2();

void DO_PAGE1();
void DO_PAGE2();

}  // namespace drav
