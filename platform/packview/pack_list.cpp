// Drawing the pack's list.
#include "pack_list.h"

#include <algorithm>
#include <cstdio>

#include "common/console/console.h"

namespace packview {
namespace {

constexpr uint8_t kTitleAttr = 0x1F;
constexpr uint8_t kHeadingAttr = 0x0E;
constexpr uint8_t kRuleAttr = 0x08;
constexpr uint8_t kEntryAttr = 0x07;
constexpr uint8_t kDamagedAttr = 0x0C;
constexpr uint8_t kBarAttr = 0x70;
constexpr uint8_t kDetailAttr = 0x0B;
constexpr uint8_t kKeysAttr = 0x03;
constexpr uint8_t kStatusAttr = 0x0F;

using cshow::padded;
using cshow::text_at;

std::string folded(std::string s) {
  for (char& c : s)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return s;
}

std::string short_size(unsigned long long n) {
  char buf[32];
  if (n < 100000) std::snprintf(buf, sizeof buf, "%llu", n);
  else if (n < 10000ull * 1024) std::snprintf(buf, sizeof buf, "%lluK", (n + 1023) / 1024);
  else std::snprintf(buf, sizeof buf, "%lluM", (n + (1 << 20) - 1) >> 20);
  return buf;
}

// The name as the list shows it: nested files indented under their ZIP.
std::string shown_name(const Entry& e) {
  std::string name = e.name;
  if (e.depth > 0) {
    std::size_t slash = name.find_last_of('/');
    name = std::string(static_cast<std::size_t>(e.depth), ' ') + name.substr(slash + 1);
  }
  return name;
}

}  // namespace

std::vector<int> filtered(const Pack& pack, const std::string& filter) {
  std::vector<int> out;
  const std::string f = folded(filter);
  for (int i = 0; i < static_cast<int>(pack.entries.size()); ++i) {
    const Entry& e = pack.entries[i];
    if (!f.empty()) {
      const std::string hay = folded(e.name + "\n" + e.sauce.title + "\n" + e.sauce.author + "\n" + e.sauce.group);
      if (hay.find(f) == std::string::npos) continue;
    }
    out.push_back(i);
  }
  return out;
}

namespace {

// The columns: name, kind, then SAUCE's title, author, group and date (or
// the problem across them), then the size.
constexpr std::size_t kMiddle = 51;
std::string columns(const std::string& name, const std::string& kind, const std::string& title,
                    const std::string& author, const std::string& group, const std::string& date,
                    const std::string& size) {
  return padded(name, 15) + " " + padded(kind, 5) + padded(title, 18) + " " + padded(author, 11) + " " +
         padded(group, 9) + " " + padded(date, 10) + std::string(6 - std::min<std::size_t>(6, size.size()), ' ') +
         size.substr(0, 6);
}

}  // namespace

std::string list_row(const Entry& e) {
  const std::string size = short_size(e.size);
  if (!e.has_sauce && !e.problem.empty()) {
    const std::string row = padded(shown_name(e), 15) + " " + padded(kind_name(e.kind), 5) + padded(e.problem, kMiddle);
    return row + std::string(6 - std::min<std::size_t>(6, size.size()), ' ') + size;
  }
  const sauce::Record& s = e.sauce;
  return columns(shown_name(e), kind_name(e.kind), s.title, s.author, s.group, e.has_sauce ? s.shown_date() : "", size);
}

std::string detail_line(const Entry& e) {
  if (!e.problem.empty()) return e.name + ": " + e.problem;
  std::string d = e.name;
  if (e.has_sauce) {
    const sauce::Record& s = e.sauce;
    if (s.width() > 0) d += "  " + std::to_string(s.width()) + (s.height() > 0 ? "x" + std::to_string(s.height()) : " wide");
    if (s.ice()) d += "  iCE colours";
    if (s.nine_dots()) d += "  9-dot letters";
    if (!s.font.empty()) d += "  font " + s.font;
    if (!s.comments.empty()) d += "  " + std::to_string(s.comments.size()) + " comment lines (I)";
  }
  return d;
}

void draw_pack_list(const Pack& pack, const std::vector<int>& shown, const cshow::ListState& state,
                    const std::string& filter, const std::string& status) {
  console::set_cursor_visible(false);
  console::set_attr(0x07);
  console::clear();
  char count[64];
  std::snprintf(count, sizeof count, "%d file%s  ", static_cast<int>(pack.entries.size()),
                pack.entries.size() == 1 ? "" : "s");
  const std::string title = "  Pack Viewer  " + pack.title;
  text_at(0, 0, kTitleAttr, padded(title, 80 - std::string(count).size()) + count);
  text_at(2, 0, kHeadingAttr, padded(" " + columns("Name", "Kind", "Title", "Author", "Group", "Date", "Size"), 80));
  text_at(3, 0, kRuleAttr, std::string(80, static_cast<char>(0xC4)));
  for (int row = 0; row < kListRows; ++row) {
    const int index = state.first + row;
    if (index >= static_cast<int>(shown.size())) break;
    const Entry& e = pack.entries[shown[index]];
    const uint8_t attr = index == state.selected ? kBarAttr : e.showable() ? kEntryAttr : kDamagedAttr;
    text_at(kListTop + row, 0, attr, " " + list_row(e) + " ");
  }
  if (shown.empty()) text_at(kListTop, 2, kEntryAttr, "No file matches the filter.");
  if (state.first > 0) text_at(kListTop, 79, kRuleAttr, "\x18");
  if (state.first + kListRows < static_cast<int>(shown.size()))
    text_at(kListTop + kListRows - 1, 79, kRuleAttr, "\x19");
  if (!shown.empty() && state.selected < static_cast<int>(shown.size()))
    text_at(22, 0, kDetailAttr, padded("  " + detail_line(pack.entries[shown[state.selected]]), 80));
  text_at(23, 0, kKeysAttr,
          padded("  \x18\x19 PgUp PgDn Home End  Enter Show  I Record  S Slideshow  / Filter  Esc Leave", 80));
  std::string bottom = status;
  if (bottom.empty() && !filter.empty()) bottom = "Filter: " + filter + "  (" + std::to_string(shown.size()) + " shown)";
  text_at(24, 0, kStatusAttr, padded("  " + bottom, 79));
  console::goto_xy(0, 1);
  console::flush();
}

}  // namespace packview
