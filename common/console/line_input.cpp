// The reading of a typed line (see line_input.h).
#include "common/console/line_input.h"

#include "common/console/console.h"
#include "common/dos/dos_keys.h"

namespace line_input {
namespace {

// The last line typed, for Ctrl-D and Ctrl-F.
char g_previous[kMaxTyped];
int g_previous_length = 0;

// Takes back the last `count` echoed characters. The echo wraps at once
// after column 80, so a character can lie at the end of the row above the
// cursor; a plain "BS space BS" would leave it there (the teletype never
// backs onto the row above).
void echo_rubout(int count) {
  for (int i = 0; i < count; ++i) {
    int row = console::cursor_row(), col = console::cursor_col();
    if (col > 0) {
      --col;
    } else if (row > 0) {
      --row;
      col = console::kCols - 1;
    }
    console::goto_xy(col, row);
    console::write_glyphs(" ");
    console::goto_xy(col, row);
  }
}

}  // namespace

int read_typed(char* out) {
  int length = 0;
  for (;;) {
    int k = console::read_key();
    if (k == 0) { console::read_key(); continue; }  // extended keys do not edit the line
    if (k == key::Enter) { console::write("\r\n"); break; }
    if (k == key::Backspace || k == key::CtrlS) {
      if (length > 0) { --length; echo_rubout(1); }
    } else if (k == key::Esc || k == key::CtrlA) {  // the whole line
      echo_rubout(length);
      length = 0;
    } else if (k == key::CtrlD || k == key::CtrlF) {  // the next character of the last line; all of them
      int last = k == key::CtrlD ? length + 1 : g_previous_length;
      if (last > g_previous_length) last = g_previous_length;
      while (length < last && length < kMaxTyped) {
        char c = g_previous[length];
        out[length++] = c;
        console::teletype_glyphs(std::string_view(&c, 1));
      }
    } else if (k >= key::Space && length < kMaxTyped) {
      char c = static_cast<char>(k);
      out[length++] = c;
      console::teletype_glyphs(std::string_view(&c, 1));
    }
  }
  for (int i = 0; i < length; ++i) g_previous[i] = out[i];
  g_previous_length = length;
  return length;
}

FixedText<kMaxTyped> read_line() {
  char buf[kMaxTyped];
  int n = read_typed(buf);
  return FixedText<kMaxTyped>(std::string_view(buf, static_cast<size_t>(n)));
}

}  // namespace line_input
