// The field editor. A field is edited in a buffer of the picture's width;
// the cursor moves over the positions that take input only (a phone's "(",
// ")" and "-" stand fixed). The buffer goes into the variable when the field
// is left by any key but Esc, and only when it was changed; then the VALID
// check runs and may keep the cursor in the field.
#include "field_editor.h"

#include <cstring>

#include "colour_setting.h"
#include "form_io.h"
#include "form_keys.h"
#include "picture.h"

namespace form {

FieldList GETLIST;

namespace {

bool g_read_exit = false;
bool g_status_display = true;
bool g_insert = false;

enum class Action {
  Left, Right, Home, End, WordLeft, WordRight,
  Backspace, Delete, DeleteWordRight, DeleteToEnd, DeleteWordLeft,
  ToggleInsert, Undo,
  PreviousField, NextField, FirstField, EndRead, Abort,
  None,
};

struct KeyRow {
  int key;
  Action action;
};

// Every key the editor knows; any other key below 32 (and any other
// extended key) is ignored, and 32 to 255 are typed characters.
constexpr KeyRow kKeyTable[] = {
    {key::Left, Action::Left},
    {key::Right, Action::Right},
    {key::Home, Action::Home},
    {key::End, Action::End},
    {key::CtrlLeft, Action::WordLeft},
    {key::CtrlRight, Action::WordRight},
    {key::Backspace, Action::Backspace},
    {key::Del, Action::Delete},
    {key::CtrlT, Action::DeleteWordRight},
    {key::CtrlY, Action::DeleteToEnd},
    {key::CtrlBackspace, Action::DeleteWordLeft},
    {key::Ins, Action::ToggleInsert},
    {key::CtrlU, Action::Undo},
    {key::Up, Action::PreviousField},
    {key::ShiftTab, Action::PreviousField},
    {key::Down, Action::NextField},
    {key::Tab, Action::NextField},
    {key::Enter, Action::NextField},
    {key::CtrlHome, Action::FirstField},
    {key::PgUp, Action::EndRead},
    {key::PgDn, Action::EndRead},
    {key::CtrlW, Action::EndRead},
    {key::Esc, Action::Abort},
};

Action action_of(int k) {
  for (const KeyRow& row : kKeyTable)
    if (row.key == k) return row.action;
  return Action::None;
}

void show_status() {
  if (!g_status_display) return;
  io().put(0, 60, g_insert ? kInsertIndicator : std::string_view("        "), colours().standard);
}

// One field being edited.
class FieldSession {
 public:
  explicit FieldSession(EntryField& f) : f_(f), pic_(make_picture(f.picture.view(), *f.var)) {
    format_value(pic_, *f.var, buf_);
    std::memcpy(original_, buf_, sizeof buf_);
    fresh_ = pic_.numeric;
  }

  // Edits until the field is left; gives how.
  Action run(bool first, bool last);

 private:
  int count() const { return pic_.editable_count; }
  char& at(int i) { return buf_[pic_.editable[i]]; }
  void show(uint8_t attr) {
    io().put(f_.row, f_.col, std::string_view(buf_, static_cast<size_t>(pic_.width)), attr);
  }
  void place_cursor() {
    int offset = count() ? pic_.editable[pos_] : 0;
    int col = f_.col + offset;
    io().set_cursor(f_.row + col / 80, col % 80);
  }
  bool changed() const { return std::memcmp(buf_, original_, static_cast<size_t>(pic_.width)) != 0; }
  void remove(int from, int to);  // editable positions [from, to), the rest moves left
  bool type(uint8_t ch);          // true when the last position was filled
  void edit(Action a);
  bool leave();                   // stores and checks; false keeps the cursor here

  EntryField& f_;
  Picture pic_;
  char buf_[kMaxEntryWidth] = {};
  char original_[kMaxEntryWidth] = {};
  int pos_ = 0;
  bool fresh_ = false;  // a number not touched yet: the first digit starts it anew
};

void FieldSession::remove(int from, int to) {
  int n = count();
  if (to > n) to = n;
  if (from >= to) return;
  int gap = to - from;
  for (int i = from; i < n; ++i) at(i) = i + gap < n ? at(i + gap) : ' ';
}

bool FieldSession::type(uint8_t ch) {
  int n = count();
  if (n == 0) return false;
  if (pic_.numeric && (ch == '.' || ch == ',')) {
    // Whole numbers: the digits typed so far go to the right, and the
    // cursor to the units.
    char digits[kMaxEntryWidth];
    int k = 0;
    for (int i = 0; i < n; ++i)
      if (at(i) != ' ') digits[k++] = at(i);
    for (int i = 0; i < n; ++i) at(i) = i < n - k ? ' ' : digits[i - (n - k)];
    pos_ = n - 1;
    fresh_ = false;
    return false;
  }
  uint8_t stored;
  if (!accepts(pic_, pos_, ch, stored)) return false;
  if (fresh_ && pos_ == 0)
    for (int i = 0; i < n; ++i) at(i) = ' ';
  fresh_ = false;
  if (g_insert) {
    if (at(n - 1) != ' ') return false;  // a full field takes nothing more in insert mode
    for (int i = n - 1; i > pos_; --i) at(i) = at(i - 1);
  }
  at(pos_) = static_cast<char>(stored);
  if (pos_ == n - 1) return true;
  ++pos_;
  return false;
}

void FieldSession::edit(Action a) {
  int n = count();
  if (n == 0) return;
  fresh_ = false;
  switch (a) {
    case Action::Left: if (pos_ > 0) --pos_; break;
    case Action::Right: if (pos_ < n - 1) ++pos_; break;
    case Action::Home: pos_ = 0; break;
    case Action::End: {
      // After the last character typed (the last position when full).
      int end = n;
      while (end > 0 && at(end - 1) == ' ') --end;
      pos_ = end < n ? end : n - 1;
      break;
    }
    case Action::WordLeft: {
      int i = pos_;
      if (i > 0) --i;
      while (i > 0 && at(i) == ' ') --i;
      while (i > 0 && at(i - 1) != ' ') --i;
      pos_ = i;
      break;
    }
    case Action::WordRight: {
      int i = pos_;
      while (i < n && at(i) != ' ') ++i;
      while (i < n && at(i) == ' ') ++i;
      pos_ = i < n ? i : n - 1;
      break;
    }
    case Action::Backspace:
      if (pos_ > 0) {
        remove(pos_ - 1, pos_);
        --pos_;
      }
      break;
    case Action::Delete: remove(pos_, pos_ + 1); break;
    case Action::DeleteWordRight: {
      int j = pos_;
      while (j < n && at(j) != ' ') ++j;
      while (j < n && at(j) == ' ') ++j;
      remove(pos_, j);
      break;
    }
    case Action::DeleteToEnd: remove(pos_, n); break;
    case Action::DeleteWordLeft: {
      int i = pos_;
      while (i > 0 && at(i - 1) == ' ') --i;
      while (i > 0 && at(i - 1) != ' ') --i;
      remove(i, pos_);
      pos_ = i;
      break;
    }
    case Action::ToggleInsert:
      g_insert = !g_insert;
      show_status();
      break;
    case Action::Undo:
      std::memcpy(buf_, original_, sizeof buf_);
      pos_ = 0;
      fresh_ = pic_.numeric;
      break;
    default: break;
  }
}

bool FieldSession::leave() {
  if (changed()) store_value(pic_, buf_, *f_.var);
  if (f_.valid && !f_.valid(*f_.var)) return false;
  return true;
}

Action FieldSession::run(bool first, bool last) {
  show(colours().enhanced);
  for (;;) {
    place_cursor();
    int k = READ_KEY();
    Action a = action_of(k);
    bool filled = false;
    if (a == Action::None) {
      if (k >= 32 && k <= 255) {
        filled = type(static_cast<uint8_t>(k));
        show(colours().enhanced);
        if (!filled) continue;
        a = Action::NextField;
      } else {
        continue;  // a key the editor does not know
      }
    }
    switch (a) {
      case Action::Abort:
        SHOW_FIELD(f_, colours().unselected);
        return a;
      case Action::PreviousField:
        if (first && !g_read_exit) continue;
        break;
      case Action::NextField:
        if (last && !g_read_exit && (k == key::Down || k == key::Tab)) continue;
        break;
      case Action::FirstField:
      case Action::EndRead:
        break;
      default:
        edit(a);
        show(colours().enhanced);
        continue;
    }
    if (!leave()) {
      show(colours().enhanced);
      continue;
    }
    SHOW_FIELD(f_, colours().unselected);
    return a;
  }
}

}  // namespace

void SHOW_FIELD(const EntryField& field, uint8_t attr) {
  Picture p = make_picture(field.picture.view(), *field.var);
  char buffer[kMaxEntryWidth];
  format_value(p, *field.var, buffer);
  io().put(field.row, field.col, std::string_view(buffer, static_cast<size_t>(p.width)), attr);
}

void PLACE_FIELD(int row, int col, EntryVariable& var, std::string_view name, std::string_view picture,
                 bool (*valid)(const EntryVariable&), bool (*when)()) {
  if (GETLIST.count == kMaxEntryFields) return;
  EntryField& f = GETLIST.field[GETLIST.count++];
  f.row = row;
  f.col = col;
  f.var = &var;
  f.name = name;
  f.picture = picture;
  f.valid = valid;
  f.when = when;
  SHOW_FIELD(f, colours().unselected);
}

bool READEXIT(bool on) {
  bool was = g_read_exit;
  g_read_exit = on;
  return was;
}

bool STATUS_DISPLAY(bool on) {
  bool was = g_status_display;
  g_status_display = on;
  return was;
}

void FIELD_EDITOR(FieldList& list) {
  g_insert = false;
  show_status();
  int index = 0;
  int direction = 1;
  while (index >= 0 && index < list.count) {
    EntryField& f = list.field[index];
    if (f.when && !f.when()) {
      index += direction;
      continue;
    }
    FieldSession session(f);
    Action how = session.run(index == 0, index == list.count - 1);
    switch (how) {
      case Action::PreviousField: --index; direction = -1; break;
      case Action::NextField: ++index; direction = 1; break;
      case Action::FirstField: index = 0; direction = 1; break;
      default: return;  // Esc, PgUp, PgDn, Ctrl-W
    }
  }
}

void READMODAL(FieldList& list) { FIELD_EDITOR(list); }

}  // namespace form
