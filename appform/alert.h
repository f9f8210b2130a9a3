// ALERT: the form's modal box. The message's lines are split at ";" and
// centred in a box centred on the screen; the buttons sit side by side on
// its last line. The screen under the box comes back when it closes.
#pragma once
#include <string_view>

namespace form {

constexpr int kMaxAlertButtons = 4;

// Gives the picked button's number (from 1), or 0 after Esc. With no
// buttons a single "Ok" is shown.
int ALERT(std::string_view message, const std::string_view* buttons = nullptr, int button_count = 0);
int ALERT(std::string_view message, std::initializer_list<std::string_view> buttons);

// The box's layout, for tests and for the keys: where it lies and where
// each line and button goes.
struct AlertLayout {
  static constexpr int kMaxLines = 19;
  int top = 0, left = 0, bottom = 0, right = 0;
  int line_count = 0;
  std::string_view line[kMaxLines];
  int button_count = 0;
  std::string_view button[kMaxAlertButtons];
  int button_col[kMaxAlertButtons] = {};
  int button_row = 0;
};
AlertLayout layout_alert(std::string_view message, const std::string_view* buttons, int button_count);

}  // namespace form
