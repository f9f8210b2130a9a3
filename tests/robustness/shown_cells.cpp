// An SGR interpreter for tmux's capture-pane -e output: the state runs on
// across rows, as tmux writes it.
#include "shown_cells.h"

#include <sstream>

namespace robust {
namespace {

struct Pen {
  std::string fg = "default", bg = "default";
  bool bold = false, blink = false, reverse = false, underline = false;
};

std::string colour(const std::vector<int>& p, size_t& k, int base) {
  int n = p[k];
  if ((n == 38 || n == 48) && k + 1 < p.size()) {
    if (p[k + 1] == 2 && k + 4 < p.size()) {
      std::string c = std::to_string(p[k + 2]) + ";" + std::to_string(p[k + 3]) + ";" + std::to_string(p[k + 4]);
      k += 4;
      return c;
    }
    if (p[k + 1] == 5 && k + 2 < p.size()) {
      std::string c = "idx" + std::to_string(p[k + 2]);
      k += 2;
      return c;
    }
  }
  if (n >= base && n <= base + 7) return "idx" + std::to_string(n - base);
  if (n >= base + 60 && n <= base + 67) return "idx" + std::to_string(n - base - 60 + 8);
  return "default";
}

void apply(Pen& pen, const std::vector<int>& p) {
  for (size_t k = 0; k < p.size(); ++k) {
    int n = p[k];
    if (n == 0) pen = Pen{};
    else if (n == 1) pen.bold = true;
    else if (n == 4) pen.underline = true;
    else if (n == 5) pen.blink = true;
    else if (n == 7) pen.reverse = true;
    else if (n == 22) pen.bold = false;
    else if (n == 24) pen.underline = false;
    else if (n == 25) pen.blink = false;
    else if (n == 27) pen.reverse = false;
    else if ((n >= 30 && n <= 38) || (n >= 90 && n <= 97)) pen.fg = colour(p, k, 30);
    else if (n == 39) pen.fg = "default";
    else if ((n >= 40 && n <= 48) || (n >= 100 && n <= 107)) pen.bg = colour(p, k, 40);
    else if (n == 49) pen.bg = "default";
  }
}

std::string describe(const std::string& glyph, const Pen& pen) {
  if (glyph == " " && !pen.reverse && !pen.underline) return "blank on " + pen.bg;
  // A full block that does not blink covers its background.
  if (glyph == "\xe2\x96\x88" && !pen.reverse && !pen.blink) return "block of " + pen.fg + (pen.bold ? " bold" : "");
  std::string d = "'" + glyph + "' " + pen.fg + " on " + pen.bg;
  if (pen.bold) d += " bold";
  if (pen.blink) d += " blink";
  if (pen.reverse) d += " reverse";
  if (pen.underline) d += " underline";
  return d;
}

}  // namespace

std::vector<std::vector<std::string>> shown_cells(const std::string& capture) {
  std::vector<std::vector<std::string>> rows(1);
  Pen pen;
  for (size_t i = 0; i < capture.size();) {
    unsigned char c = static_cast<unsigned char>(capture[i]);
    if (c == '\n') { rows.emplace_back(); ++i; continue; }
    if (c == 0x1b && i + 1 < capture.size() && capture[i + 1] == '[') {
      size_t end = i + 2;
      while (end < capture.size() && (capture[end] == ';' || (capture[end] >= '0' && capture[end] <= '9'))) ++end;
      if (end < capture.size() && capture[end] == 'm') {
        std::vector<int> params;
        std::stringstream ss(capture.substr(i + 2, end - i - 2));
        for (std::string item; std::getline(ss, item, ';');) params.push_back(item.empty() ? 0 : std::stoi(item));
        if (params.empty()) params.push_back(0);
        apply(pen, params);
      }
      i = end + 1;
      continue;
    }
    size_t len = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1;
    rows.back().push_back(describe(capture.substr(i, len), pen));
    i += len;
  }
  while (!rows.empty() && rows.back().empty()) rows.pop_back();
  return rows;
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
