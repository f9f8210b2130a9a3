// The console kit shared by the front end, the art browser and the
// installer: the command runner, the palette, the clock-seeded random draw,
// chunked labels, the five-item menu marker and one-character answers.
// Positions here count from 1 (column 1..80, row 1..25), as the screens of
// these programs are laid out.
#pragma once
#include <cstdint>
#include <string_view>

#include "common/screen/fixed_text.h"

using CommandText = FixedText<127>;

// The command line handed to the interpreter; a longer text keeps its
// first 127 characters.
extern CommandText CommandLine;

// Runs CommandLine as "COMSPEC /C LINE" and waits; then makes the program's
// working directory the DOS current directory the child left, and writes a
// line break. Nothing runs, and nothing is written, for an empty line.
void RunCommand();
// Assigns and runs.
void RunCommand(std::string_view line);

struct PaletteColours {
  int hue = 0;
  int colour1 = 0, colour2 = 0, colour3 = 0;
};
extern PaletteColours Palette;
void PickPalette();

// 0..n-1, reseeded from the time of day before the draw (n in 1..65535).
uint32_t ClockRandom(uint32_t n);

// Five pieces at the cursor in colour1, colour2, colour3, colour2, colour1.
void ChunkedLabel(std::string_view p1, std::string_view p2, std::string_view p3,
                  std::string_view p4, std::string_view p5);
// The same with the colour of each piece given.
void ColouredPieces(const std::string_view (&pieces)[5], const int (&colours)[5]);

// The screen operations of the kit, 1-based.
void ClearScreen();
void GotoXY(int col, int row);
void SetColour(int colour);            // foreground 0..15
void WriteText(std::string_view text);  // through the console's ANSI stream
void WriteLineBreak();                  // CR LF
int ReadKey();                          // DOS key code (0 then scan code)

// The five-item menu: items at column 27, rows 8, 10, 12, 14, 16; the marker
// (two characters 175) at column 25 of the current item's row.
extern int MenuCursor;
enum class MenuEvent { Select, Leave };
void DrawMarker();
void EraseMarker();
// Reads keys, moving the marker with Up and Down (wrapping), until Enter
// (Select) or Esc / Ctrl-C (Leave). Every other key does nothing.
MenuEvent RunMenuCursor();
// One key of the menu: gives true and sets `event` when the key ends the
// menu. For owners that read keys themselves.
bool MenuKey(int key, MenuEvent& event);

// One character of the typed line, reading a new line (with echo and the
// editing keys) when the last one is used up.
char ReadAnswer();
// A whole typed line (without its line end), as the installer reads them.
FixedText<126> ReadLine();

// The prompt loop: the question as a ChunkedLabel at (col,row), answer
// echoed in colour3, repeated until ReadAnswer gives one of `accepted`.
char PromptLoop(int col, int row, const std::string_view (&pieces)[5],
                std::string_view accepted);
