// The alert box: layout (lines broken to at most three quarters of the
// screen width), drawing, and its keys.
#include "alert.h"

#include <algorithm>
#include <initializer_list>

#include "drawing.h"
#include "form_io.h"
#include "form_keys.h"
#include "picture.h"

namespace form {
namespace {

constexpr int kMaxBoxWidth = screen::kCols * 3 / 4;  // 60 columns, frame included
constexpr int kMargin = 2;                            // frame and one blank on each side
constexpr int kMaxInner = kMaxBoxWidth - 2 * kMargin;
constexpr int kButtonGap = 2;
constexpr uint8_t kBoxAttr = 0x4F;        // bright white on red
constexpr uint8_t kButtonAttr = 0x4F;
constexpr uint8_t kLitButtonAttr = 0x70;  // black on white
constexpr std::string_view kOk[] = {"Ok"};

int button_width(std::string_view b) { return static_cast<int>(b.size()) + 2; }  // " Text "

// Adds a line of the message, broken at blanks where it is too long.
void add_line(AlertLayout& l, std::string_view text) {
  do {
    if (l.line_count == AlertLayout::kMaxLines) return;
    std::string_view piece = text;
    if (static_cast<int>(text.size()) > kMaxInner) {
      size_t cut = text.rfind(' ', kMaxInner);
      if (cut == std::string_view::npos || cut == 0) cut = kMaxInner;
      piece = text.substr(0, cut);
      text.remove_prefix(cut);
      if (!text.empty() && text[0] == ' ' && cut != static_cast<size_t>(kMaxInner)) text.remove_prefix(1);
    } else {
      text = {};
    }
    l.line[l.line_count++] = piece;
  } while (!text.empty());
}

}  // namespace

AlertLayout layout_alert(std::string_view message, const std::string_view* buttons, int button_count) {
  AlertLayout l;
  if (button_count <= 0 || !buttons) {
    buttons = kOk;
    button_count = 1;
  }
  if (button_count > kMaxAlertButtons) button_count = kMaxAlertButtons;
  for (;;) {
    size_t semi = message.find(';');
    add_line(l, message.substr(0, semi));
    if (semi == std::string_view::npos) break;
    message.remove_prefix(semi + 1);
  }
  int inner = 0;
  for (int i = 0; i < l.line_count; ++i) inner = std::max<int>(inner, static_cast<int>(l.line[i].size()));
  int buttons_width = 0;
  for (int i = 0; i < button_count; ++i) {
    l.button[i] = buttons[i].substr(0, kMaxInner / button_count - kButtonGap - 2);
    buttons_width += button_width(l.button[i]) + (i ? kButtonGap : 0);
  }
  l.button_count = button_count;
  inner = std::min(std::max(inner, buttons_width), kMaxInner);
  int width = inner + 2 * kMargin;
  int height = l.line_count + 4;  // frame, lines, a blank row, buttons, frame
  l.left = (screen::kCols - width) / 2;
  l.right = l.left + width - 1;
  l.top = (screen::kRows - height) / 2;
  l.bottom = l.top + height - 1;
  l.button_row = l.bottom - 1;
  int col = l.left + kMargin + (inner - buttons_width) / 2;
  for (int i = 0; i < button_count; ++i) {
    l.button_col[i] = col;
    col += button_width(l.button[i]) + kButtonGap;
  }
  return l;
}

int ALERT(std::string_view message, std::initializer_list<std::string_view> buttons) {
  return ALERT(message, buttons.begin(), static_cast<int>(buttons.size()));
}

int ALERT(std::string_view message, const std::string_view* buttons, int button_count) {
  AlertLayout l = layout_alert(message, buttons, button_count);
  static SavedScreen under;  // fixed storage: one box is open at a time
  SAVESCREEN(l.top, l.left, l.bottom, l.right, under);

  constexpr std::string_view kFrame = "\xDA\xC4\xBF\xB3\xD9\xC4\xC0\xB3 ";
  char row[screen::kCols];
  int width = l.right - l.left + 1;
  for (int r = l.top; r <= l.bottom; ++r) {
    for (int c = 0; c < width; ++c) {
      int k = r == l.top ? (c == 0 ? 0 : c == width - 1 ? 2 : 1)
            : r == l.bottom ? (c == 0 ? 6 : c == width - 1 ? 4 : 5)
            : (c == 0 ? 7 : c == width - 1 ? 3 : 8);
      row[c] = kFrame[k];
    }
    io().put(r, l.left, std::string_view(row, static_cast<size_t>(width)), kBoxAttr);
  }
  int inner = width - 2 * kMargin;
  for (int i = 0; i < l.line_count; ++i) {
    int col = l.left + kMargin + (inner - static_cast<int>(l.line[i].size())) / 2;
    io().put(l.top + 1 + i, col, l.line[i], kBoxAttr);
  }

  auto draw_button = [&](int i, bool lit) {
    char text[screen::kCols];
    int n = 0;
    text[n++] = ' ';
    for (char c : l.button[i]) text[n++] = c;
    text[n++] = ' ';
    io().put(l.button_row, l.button_col[i], std::string_view(text, static_cast<size_t>(n)),
             lit ? kLitButtonAttr : kButtonAttr);
  };
  int current = 0;
  for (int i = 0; i < l.button_count; ++i) draw_button(i, i == current);
  io().show_cursor(false);

  int picked = -1;
  while (picked < 0) {
    io().set_cursor(l.button_row, l.button_col[current] + 1);
    int k = READ_KEY();
    int next = current;
    if (k == key::Right || k == key::Tab) next = (current + 1) % l.button_count;
    else if (k == key::Left || k == key::ShiftTab) next = (current + l.button_count - 1) % l.button_count;
    else if (k == key::Enter || k == key::Space) picked = current + 1;
    else if (k == key::Esc) picked = 0;
    else if (k > 32 && k < 256) {
      uint8_t wanted = to_capital(static_cast<uint8_t>(k));
      for (int i = 0; i < l.button_count && picked < 0; ++i)
        if (!l.button[i].empty() && to_capital(static_cast<uint8_t>(l.button[i][0])) == wanted) picked = i + 1;
    }
    if (next != current) {
      draw_button(current, false);
      draw_button(next, true);
      current = next;
    }
  }
  RESTSCREEN(l.top, l.left, l.bottom, l.right, under);
  io().set_cursor(under.cursor_row, under.cursor_col);
  io().show_cursor(true);
  return picked;
}

}  // namespace form
