// The position applied for: GET_POS opens a light-bar menu of the five
// positions when the cursor enters the position field and types the chosen
// letter for the applicant; CHK_POS accepts only the five letters.
#pragma once
#include <string_view>

#include "entry_variable.h"

namespace drav {

struct Position {
  std::string_view menu_text;  // 13 characters
  int row;
  char letter;
};
constexpr int kPositionCount = 5;
extern const Position kPositions[kPositionCount];
constexpr int kPositionMenuCol = 24;

// GET_POS's number of the chosen item, 1 to 5, or 0 for none.
extern int choice;

bool GET_POS();
bool CHK_POS(std::string_view letter);
// CHK_POS as the field's VALID check, called with the field's variable.
bool CHK_POS_VALID(const form::EntryVariable& position);

}  // namespace drav
