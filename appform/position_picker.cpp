// The position picker: a single-line box at rows 5 to 11, columns 23 to
// 37, drawn in its own colours over whatever the page shows there and
// taken away again once the pick is made.
#include "position_picker.h"

#include "colour_setting.h"
#include "drawing.h"
#include "form_keys.h"
#include "lightbar_menu.h"

namespace drav {

int choice = 0;

const Position kPositions[kPositionCount] = {
    {"Courier      ", 6, 'C'},
    {"Artist       ", 7, 'A'},
    {"Composer     ", 8, 'O'},
    {"Documentation", 9, 'D'},
    {"Software     ", 10, 'S'},
};

namespace {
form::SavedScreen g_under_menu;
}  // namespace

bool GET_POS() {
  choice = 0;
  form::SAVESCREEN(5, 23, 11, 37, g_under_menu);
  FixedText<64> previous = form::SETCOLOR("N/W,W+/N,,,W/N");
  form::DISPBOX(5, 23, 11, 37, "\xDA\xC4\xBF\xB3\xD9\xC4\xC0\xB3 ");
  form::MenuItem items[kPositionCount];
  for (int i = 0; i < kPositionCount; ++i) items[i] = {kPositions[i].row, kPositionMenuCol, kPositions[i].menu_text};
  choice = form::LIGHTBAR_MENU(items, kPositionCount, 1);
  if (form::LASTKEY() == form::key::Esc) choice = 0;
  form::SETCOLOR(previous.view());
  if (choice >= 1 && choice <= kPositionCount) {
    form::SAY(4, 25, kPositions[choice - 1].menu_text);
    form::STUFF_KEYS(std::string_view(&kPositions[choice - 1].letter, 1));
  } else {
    form::STUFF_KEYS("\r");
  }
  form::RESTSCREEN(5, 23, 11, 37, g_under_menu);
  return true;
}

bool CHK_POS(std::string_view letter) {
  for (const Position& p : kPositions)
    if (letter == std::string_view(&p.letter, 1)) return true;
  form::TONE(100, 2);
  return false;
}

bool CHK_POS_VALID(const form::EntryVariable& position) { return CHK_POS(position.value()); }

}  // namespace drav
