// The drawing primitives of the form's screens: boxes, text at a position
// ("say") and the saving and restoring of screen rectangles.
#pragma once
#include <cstdint>
#include <string_view>

#include "common/screen/screen.h"

namespace form {

// DISPBOX: a box in the standard colour. The frame holds up to nine
// characters: top-left, top, top-right, right, bottom-right, bottom,
// bottom-left, left, fill. A shorter frame repeats its last character,
// except that exactly eight characters means no fill (the inside is left
// as it was). A box of one row is only the top edge character across it.
// The cursor ends at (top + 1, left + 1).
void DISPBOX(int top, int left, int bottom, int right, std::string_view frame);

// Text at (row, col) in the standard colour, or in a colour pair given.
void SAY(int row, int col, std::string_view text);
void SAY(int row, int col, std::string_view text, std::string_view colour_pair);
void SAY_ATTR(int row, int col, std::string_view text, uint8_t attr);

// A saved rectangle of the screen: characters and colours.
struct SavedScreen {
  int top = 0, left = 0, bottom = -1, right = -1;
  int cursor_row = 0, cursor_col = 0;
  uint8_t attr = 0x07;
  screen::Cell cells[screen::kRows * screen::kCols];
};
void SAVESCREEN(int top, int left, int bottom, int right, SavedScreen& out);
void RESTSCREEN(int top, int left, int bottom, int right, const SavedScreen& saved);

// Frame strings in code page 437.
namespace frame {
constexpr std::string_view kDouble = "\xC9\xCD\xBB\xBA\xBC\xCD\xC8\xBA";  // double line
constexpr std::string_view kSingle = "\xDA\xC4\xBF\xB3\xD9\xC4\xC0\xB3";  // single line
constexpr std::string_view kShade = "\xB1\xB1\xB1\xB1\xB1\xB1\xB1\xB1\xB1";  // medium shade, filled
}  // namespace frame

}  // namespace form
