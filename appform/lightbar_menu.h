// LIGHTBAR_MENU: items at fixed places, the current one lit in the
// enhanced colour, moved with the arrows, picked with Enter or by the
// first letter of its text.
#pragma once
#include <string_view>

namespace form {

struct MenuItem {
  int row = 0, col = 0;
  std::string_view text;
};

// Gives the picked item's number (1..count), or 0 after Esc.
int LIGHTBAR_MENU(const MenuItem* items, int count, int start);
// Whether moving past the last item comes back to the first (and back).
bool MENU_WRAP(bool on);

}  // namespace form
