// The art browser: eight menu pages of three ANSI pictures over the pack's
// banner, the picture chosen last shown again on leaving a page, and the
// GIF slideshow started from the last page. All file work and every
// picture goes through the command interpreter (kit.h, RunCommand).
#pragma once
#include "common/screen/fixed_text.h"

// The page drawn last, 1..8.
extern int CurrentPage;
// The picture base name chosen last in this run; emptied by "Exit!" and by
// the slideshow, kept when the picture is shown.
extern Text PictureName;

// The whole run: into dravsi, the pages until the user is done, and back
// to the pack directory.
void RunBrowser();
// Page n: drawn, then its keys until one of them ends it ("More!" runs the
// next page from here, so a page ends with the pages after it).
void RunPage(int page);
// The banner, the marker on item 1 and the five items of page n.
void DrawPage(int page);
// The picture named by PictureName, held on the screen by "pause".
void ShowPicture();
// "cshow" in dravgif; the browser ends after it.
void StartSlideshow();
