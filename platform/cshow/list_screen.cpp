#include "list_screen.h"

#include <algorithm>
#include <cstdio>

#include "common/console/console.h"
#include "common/dos/dos_keys.h"

namespace cshow {
namespace {

constexpr uint8_t kTitleAttr = 0x1F;
constexpr uint8_t kHeadingAttr = 0x0E;
constexpr uint8_t kRuleAttr = 0x08;
constexpr uint8_t kEntryAttr = 0x07;
constexpr uint8_t kDamagedAttr = 0x0C;
constexpr uint8_t kBarAttr = 0x70;
constexpr uint8_t kKeysAttr = 0x03;
constexpr uint8_t kStatusAttr = 0x0F;

void rule(int row) {
  text_at(row, 0, kRuleAttr, std::string(80, static_cast<char>(0xC4)));
}

}  // namespace

void text_at(int row, int col, uint8_t attr, const std::string& text) {
  console::goto_xy(col, row);
  console::set_attr(attr);
  console::write_glyphs(text);
}

std::string padded(std::string s, std::size_t n) {
  if (s.size() > n) s.resize(n);
  s.resize(n, ' ');
  return s;
}

bool ListState::move_by_key(int key, int count) {
  switch (key) {
    case key::Up: move_to(selected - 1, count); return true;
    case key::Down: move_to(selected + 1, count); return true;
    case key::PgUp: move_to(selected - kListRows, count); return true;
    case key::PgDn: move_to(selected + kListRows, count); return true;
    case key::Home: move_to(0, count); return true;
    case key::End: move_to(count - 1, count); return true;
    default: return false;
  }
}

void ListState::move_to(int index, int count) {
  selected = std::clamp(index, 0, std::max(0, count - 1));
  if (selected < first) first = selected;
  if (selected >= first + kListRows) first = selected - kListRows + 1;
  first = std::clamp(first, 0, std::max(0, count - kListRows));
}

void draw_list_screen(const std::vector<ListedPicture>& pictures, const ListState& state,
                      const std::string& dos_dir, const std::string& status) {
  console::set_cursor_visible(false);
  console::set_attr(0x07);
  console::clear();
  const std::string title = "  GIF Picture Viewer";
  const std::string where = dos_dir.size() > 50 ? "..." + dos_dir.substr(dos_dir.size() - 47) : dos_dir;
  text_at(0, 0, kTitleAttr, padded(title, 80 - where.size() - 2) + where + "  ");
  text_at(2, 0, kHeadingAttr,
          padded("  Name                  Size            Colours   Frames", 80));
  rule(3);
  for (int row = 0; row < kListRows; ++row) {
    const int index = state.first + row;
    if (index >= static_cast<int>(pictures.size())) break;
    const ListedPicture& p = pictures[index];
    const uint8_t attr = index == state.selected ? kBarAttr : p.showable() ? kEntryAttr : kDamagedAttr;
    text_at(kListTop + row, 1, attr, " " + list_line(p) + " ");
  }
  if (state.first > 0) text_at(kListTop, 79, kRuleAttr, "\x18");
  if (state.first + kListRows < static_cast<int>(pictures.size()))
    text_at(kListTop + kListRows - 1, 79, kRuleAttr, "\x19");
  rule(22);
  text_at(23, 0, kKeysAttr,
          padded("  \x18\x19 Move   PgUp PgDn Home End   Enter Show   S Slideshow   Esc Leave", 80));
  char count[64];
  std::snprintf(count, sizeof count, "%d picture%s", static_cast<int>(pictures.size()),
                pictures.size() == 1 ? "" : "s");
  text_at(24, 0, kStatusAttr, padded("  " + (status.empty() ? std::string(count) : status), 79));
  // The hidden cursor waits on the empty second row: what the break key
  // echoes there scrolls nothing away.
  console::goto_xy(0, 1);
  console::flush();
}

}  // namespace cshow
