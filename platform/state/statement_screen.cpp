#include "statement_screen.h"

#include <cstdio>
#include <string>

#include "common/console/console.h"
#include "content.h"

namespace state_viewer {
namespace {

constexpr uint8_t kBarAttr = 0x1F;
constexpr uint8_t kTextAttr = 0x07;
constexpr uint8_t kKeysAttr = 0x30;

void bar(int row, uint8_t attr, const std::string& left, const std::string& right) {
  std::string line = left;
  const std::size_t room = 80 - (right.size() < 80 ? right.size() : 80);
  if (line.size() > room) line.resize(room);
  line.resize(room, ' ');
  line += right;
  console::goto_xy(0, row);
  console::set_attr(attr);
  console::write_glyphs(line);
}

}  // namespace

void draw_frame() {
  console::set_cursor_visible(false);
  console::set_attr(kTextAttr);
  console::clear();
  bar(0, kBarAttr, "  " + std::string(pack_content::kPackName) + "  \xB3  Pack Statement", "");
}

void draw_text(const std::vector<std::string_view>& lines, int top) {
  for (int r = 0; r < kTextRows; ++r) {
    const int index = top + r;
    std::string text = index < static_cast<int>(lines.size()) ? std::string(lines[index]) : std::string();
    if (text.size() > 80) text.resize(80);
    text.resize(80, ' ');
    console::goto_xy(0, kTextTop + r);
    console::set_attr(kTextAttr);
    console::write_glyphs(text);
  }
  const int total = static_cast<int>(lines.size());
  const int last = top + kTextRows < total ? top + kTextRows : total;
  char where[48];
  std::snprintf(where, sizeof where, "Lines %d-%d of %d  ", total ? top + 1 : 0, last, total);
  bar(24, kKeysAttr, " \x18\x19 PgUp PgDn Home End: scroll   Esc: leave", where);
  // The hidden cursor waits at the end of the title bar: what the break
  // key echoes there scrolls nothing away.
  console::goto_xy(78, 0);
  console::flush();
}

}  // namespace state_viewer
