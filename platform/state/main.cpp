// state.com: the pack statement viewer. The statement on a scrolling
// screen; Up, Down, PgUp, PgDn, Home and End move it, Esc leaves.
#include "console.h"
#include "content.h"
#include "statement_screen.h"
#include "text_scroller.h"

namespace {

constexpr int kEsc = 27, kCtrlC = 3;

}  // namespace

int main() {
  using state_viewer::Scroll;
  const auto lines = state_viewer::split_lines(pack_content::kStatement);
  state_viewer::TextScroller scroller(static_cast<int>(lines.size()), state_viewer::kTextRows);
  state_viewer::draw_frame();
  state_viewer::draw_text(lines, scroller.top());
  for (;;) {
    int key = console::read_key();
    if (key == kEsc || key == kCtrlC) break;
    if (key != 0) continue;
    Scroll s;
    switch (console::read_key()) {
      case 72: s = Scroll::LineUp; break;
      case 80: s = Scroll::LineDown; break;
      case 73: s = Scroll::PageUp; break;
      case 81: s = Scroll::PageDown; break;
      case 71: s = Scroll::Top; break;
      case 79: s = Scroll::Bottom; break;
      default: continue;
    }
    if (scroller.apply(s)) state_viewer::draw_text(lines, scroller.top());
  }
  console::set_attr(0x07);
  console::clear();
  console::set_cursor_visible(true);
  return 0;
}
