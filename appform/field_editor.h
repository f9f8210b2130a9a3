// Entry fields and the field editor: a page places its fields into GETLIST
// (each shown at once in the unselected colour) and READMODAL lets the user
// edit them in turn until the read ends.
#pragma once
#include <string_view>

#include "entry_variable.h"
#include "common/screen/fixed_text.h"

namespace form {

struct EntryField {
  int row = 0, col = 0;                        // first character
  EntryVariable* var = nullptr;                // what the field edits
  FixedText<16> name;                          // the variable's name as placed
  FixedText<40> picture;
  bool (*valid)(const EntryVariable&) = nullptr;  // run on leaving; false keeps the cursor
  bool (*when)() = nullptr;                    // run on entering; false skips the field
};

constexpr int kMaxEntryFields = 32;

struct FieldList {
  EntryField field[kMaxEntryFields];
  int count = 0;
  void clear() { count = 0; }
};

// The page's field list.
extern FieldList GETLIST;

// Field placement: appends a field to GETLIST and shows the variable's value
// there in the unselected colour.
void PLACE_FIELD(int row, int col, EntryVariable& var, std::string_view name, std::string_view picture,
                 bool (*valid)(const EntryVariable&) = nullptr, bool (*when)() = nullptr);
// Shows a field's variable in an attribute.
void SHOW_FIELD(const EntryField& field, uint8_t attr);

// Settings of the editor for the whole run.
// READEXIT: Up or Shift-Tab in the first field and Down or Tab in the last
// end the read (off: those keys stay in the field).
bool READEXIT(bool on);
// The status display on row 0 (insert-mode indicator at column 60).
bool STATUS_DISPLAY(bool on);
constexpr std::string_view kInsertIndicator = "<insert>";

// FIELD_EDITOR: edits the fields of the list from the first until the read
// ends; READMODAL runs it. LASTKEY then tells how the read ended (Esc: 27).
void FIELD_EDITOR(FieldList& list);
void READMODAL(FieldList& list);

}  // namespace form
