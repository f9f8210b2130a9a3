// tmux's capture-pane -e output described cell by cell, read by the
// harness's terminal reader (terminal_cells.h): the pen runs on across rows,
// as tmux writes it.
#include "shown_cells.h"

#include <algorithm>

#include "terminal_cells.h"

namespace robust {
namespace {

std::string colour(const cells_test::Colour& c) {
  if (c.index >= 0) return "idx" + std::to_string(c.index);
  if (c.r < 0) return "default";
  return std::to_string(c.r) + ";" + std::to_string(c.g) + ";" + std::to_string(c.b);
}

std::string utf8(char32_t c) {
  std::string out;
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | c >> 6);
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | c >> 12);
    out += static_cast<char>(0x80 | (c >> 6 & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | c >> 18);
    out += static_cast<char>(0x80 | (c >> 12 & 0x3F));
    out += static_cast<char>(0x80 | (c >> 6 & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
  return out;
}

std::string describe(const cells_test::TermCell& t) {
  // What the cell shows: the colours as shown (reverse video swaps them,
  // and swapped colours look the same however they were sent).
  const std::string fg = colour(t.fg), bg = colour(t.bg);
  if (t.ch == U' ' && !t.underline) return "blank on " + bg;
  // A full block that does not blink covers its background.
  if (t.ch == U'\u2588' && !t.blink) return "block of " + fg + (t.bold ? " bold" : "");
  std::string d = "'" + utf8(t.ch) + "' " + fg + " on " + bg;
  if (t.bold) d += " bold";
  if (t.blink) d += " blink";
  if (t.underline) d += " underline";
  return d;
}

}  // namespace

std::vector<std::vector<std::string>> shown_cells(const std::string& capture) {
  int rows = 1;
  std::size_t longest = 0, line = 0;
  for (char c : capture) {
    if (c == '\n') { ++rows; line = 0; } else { longest = std::max(longest, ++line); }
  }
  cells_test::Grid grid(rows, static_cast<int>(longest) + 1);
  cells_test::feed(grid, capture, true);
  std::vector<std::vector<std::string>> out(static_cast<std::size_t>(rows));
  for (int r = 0; r < rows; ++r) {
    int end = grid.cols;
    while (end > 0 && grid.at(r, end - 1).ch == 0) --end;
    for (int c = 0; c < end; ++c) out[r].push_back(describe(grid.at(r, c)));
  }
  while (!out.empty() && out.back().empty()) out.pop_back();
  return out;
}

std::string shown_differences(const std::string& a, const std::string& b, int limit) {
  auto ca = shown_cells(a), cb = shown_cells(b);
  std::string out;
  int found = 0;
  size_t rows = std::max(ca.size(), cb.size());
  for (size_t r = 0; r < rows && found < limit; ++r) {
    const auto& ra = r < ca.size() ? ca[r] : std::vector<std::string>{};
    const auto& rb = r < cb.size() ? cb[r] : std::vector<std::string>{};
    size_t cols = std::max(ra.size(), rb.size());
    for (size_t col = 0; col < cols && found < limit; ++col) {
      // Cells past the end of a captured row are blanks as tmux trims them.
      std::string x = col < ra.size() ? ra[col] : "(trimmed)", y = col < rb.size() ? rb[col] : "(trimmed)";
      bool x_blank = x == "(trimmed)" || x.rfind("blank", 0) == 0, y_blank = y == "(trimmed)" || y.rfind("blank", 0) == 0;
      if (x == y || (x_blank && y_blank && (x == "(trimmed)" || y == "(trimmed)"))) continue;
      out += "row " + std::to_string(r + 1) + " col " + std::to_string(col + 1) + ": " + x + " / " + y + "\n";
      ++found;
    }
  }
  return out;
}

}  // namespace robust
