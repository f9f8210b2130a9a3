// state.com: the pack statement viewer. The statement on a scrolling
// screen; Up, Down, PgUp, PgDn, Home and End move it, Esc leaves.
#include "common/console/console.h"
#include "content.h"
#include "common/dos/dos_keys.h"
#include "statement_screen.h"
#include "text_scroller.h"

int main() {
  using state_viewer::Scroll;
  const auto lines = state_viewer::split_lines(pack_content::kStatement);
  state_viewer::TextScroller scroller(static_cast<int>(lines.size()), state_viewer::kTextRows);
  state_viewer::draw_frame();
  state_viewer::draw_text(lines, scroller.top());
  for (;;) {
    int key = console::read_key();
    if (key == key::Esc || key == key::CtrlC) break;
    if (key != 0) continue;
    Scroll s;
    switch (console::read_key()) {
      case key::scan::Up: s = Scroll::LineUp; break;
      case key::scan::Down: s = Scroll::LineDown; break;
      case key::scan::PgUp: s = Scroll::PageUp; break;
      case key::scan::PgDn: s = Scroll::PageDown; break;
      case key::scan::Home: s = Scroll::Top; break;
      case key::scan::End: s = Scroll::Bottom; break;
      default: continue;
    }
    if (scroller.apply(s)) state_viewer::draw_text(lines, scroller.top());
  }
  console::set_attr(0x07);
  console::clear();
  console::set_cursor_visible(true);
  return 0;
}
