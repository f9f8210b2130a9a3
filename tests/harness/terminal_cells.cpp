// Terminal bytes read back as cells (see terminal_cells.h).
#include "terminal_cells.h"

#include <string>

namespace cells_test {

namespace {

// The pen SGR sets: colours as written (a reverse cell shows them swapped)
// and the attributes.
struct Pen {
  Colour fg, bg;
  bool bold = false, blink = false, underline = false, reverse = false;
};

// The colour of SGR 38/48 (24-bit or palette) at p[i], which moves past it;
// of 30-37/40-47 and 90-97/100-107 (`base` 30 or 40) a palette colour.
Colour colour_at(const std::vector<int>& p, std::size_t& i, int base) {
  const int v = p[i];
  // This is 38 or 48. From 38;2;10;20;30 comes Colour{10, 20, 30}, and i is left on the 30,
  // because the loop in apply_sgr() steps on by itself.
  if (v == base + 8) {
    if (i + 4 < p.size() && p[i + 1] == 2) {
      Colour c{p[i + 2], p[i + 3], p[i + 4]};
      i += 4;
      return c;
    }
    if (i + 2 < p.size() && p[i + 1] == 5) {
      Colour c;
      c.index = p[i + 2];
      i += 2;
      return c;
    }
    // A form cut short or of another kind gives the default colour and leaves i alone, so what
    // follows is read as codes of its own.
    return Colour{};
  }
  Colour c;
  // With base 30, 31 gives 1 and 91 gives 91 - 30 - 60 + 8 = 9, the bright half of the palette.
  c.index = v >= base + 60 ? v - base - 60 + 8 : v - base;
  return c;
}

void apply_sgr(const std::vector<int>& p, Pen& pen) {
  // ESC[m has no parameters and resets the pen, as 0 does.
  if (p.empty()) { pen = Pen{}; return; }
  for (std::size_t i = 0; i < p.size(); ++i) {
    const int v = p[i];
    if (v == 0) pen = Pen{};
    else if (v == 1) pen.bold = true;
    else if (v == 4) pen.underline = true;
    else if (v == 5) pen.blink = true;
    else if (v == 7) pen.reverse = true;
    else if (v == 22) pen.bold = false;
    else if (v == 24) pen.underline = false;
    else if (v == 25) pen.blink = false;
    else if (v == 27) pen.reverse = false;
    else if ((v >= 30 && v <= 38) || (v >= 90 && v <= 97)) pen.fg = colour_at(p, i, 30);
    else if (v == 39) pen.fg = Colour{};
    else if ((v >= 40 && v <= 48) || (v >= 100 && v <= 107)) pen.bg = colour_at(p, i, 40);
    else if (v == 49) pen.bg = Colour{};
  }
}

}  // namespace

// Position and pen start afresh with each call and only the grid carries over, so output that
// relies on an earlier position or colour must be fed in one piece.
void feed(Grid& grid, std::string_view s, bool lf_is_newline) {
  int row = 0, col = 0;
  Pen pen;
  for (std::size_t i = 0; i < s.size();) {
    unsigned char c = s[i];
    if (c == 0x1b && i + 1 < s.size() && s[i + 1] == '[') {
      std::size_t j = i + 2;
      std::vector<int> params;
      std::string num;
      bool private_marker = j < s.size() && (s[j] == '?' || s[j] == '>');
      if (private_marker) ++j;
      while (j < s.size() && ((s[j] >= '0' && s[j] <= '9') || s[j] == ';' || s[j] == ':')) {
        if (s[j] == ';' || s[j] == ':') { params.push_back(num.empty() ? 0 : std::stoi(num)); num.clear(); }
        else num += s[j];
        ++j;
      }
      // The last number has no separator behind it. ESC[5;H gives 5 and 0, while ESC[H leaves the
      // list empty.
      if (!num.empty() || (!params.empty())) params.push_back(num.empty() ? 0 : std::stoi(num));
      if (j >= s.size()) break;
      char final = s[j];
      if (private_marker) {
      } else if (final == 'H' || final == 'f') {
        // Positions count from 1 in the sequence and from 0 in the grid; missing or 0 means 1.
        // ESC[3;5H goes to row 2, column 4.
        row = (params.size() > 0 && params[0] > 0 ? params[0] : 1) - 1;
        col = (params.size() > 1 && params[1] > 0 ? params[1] : 1) - 1;
      } else if (final == 'm') {
        apply_sgr(params, pen);
      } else {
        ++grid.unknown_sequences;
      }
      i = j + 1;
      continue;
    }
    if (c == 0x1b) {  // other escapes (string sequences): skip to ST
      std::size_t st = s.find("\x1b\\", i + 1);
      i = st == std::string_view::npos ? s.size() : st + 2;
      ++grid.unknown_sequences;
      continue;
    }
    if (c == '\n') { ++row; if (lf_is_newline) col = 0; ++i; continue; }
    if (c == '\r') { col = 0; ++i; continue; }
    char32_t cp;
    int len;
    if (c < 0x80) { cp = c; len = 1; }
    else if ((c & 0xE0) == 0xC0) { cp = c & 0x1F; len = 2; }
    else if ((c & 0xF0) == 0xE0) { cp = c & 0x0F; len = 3; }
    else { cp = c & 0x07; len = 4; }
    // Each continuation byte adds six bits: E2 96 80 goes from 0x2 through 0x96 to 0x2580.
    for (int k = 1; k < len && i + k < s.size(); ++k) cp = cp << 6 | (s[i + k] & 0x3F);
    i += len;
    // Characters outside the grid are dropped, but the column still advances; nothing wraps to the
    // next row.
    if (row >= 0 && row < grid.rows && col >= 0 && col < grid.cols) {
      TermCell& t = grid.at(row, col);
      t.ch = cp;
      // The swap is made here and not in the pen, so 27 can undo it and colours set meanwhile keep
      // their side.
      t.fg = pen.reverse ? pen.bg : pen.fg;
      t.bg = pen.reverse ? pen.fg : pen.bg;
      t.bold = pen.bold;
      t.blink = pen.blink;
      t.underline = pen.underline;
      t.reverse = pen.reverse;
    }
    ++col;
  }
}

// The share of the cell that the character fills with the foreground; -1 for characters not
// handled here.
double block_coverage(char32_t ch) {
  if (ch == ' ') return 0;
  if (ch == 0x2580) return 0.5;                                     // upper half
  if (ch >= 0x2581 && ch <= 0x2588) return (ch - 0x2580) / 8.0;     // lower eighths, full
  // The left blocks shrink as the code grows: 0x2589 gives 7/8 and 0x258F 1/8.
  if (ch >= 0x2589 && ch <= 0x258F) return (0x2590 - ch) / 8.0;     // left eighths
  if (ch == 0x2590) return 0.5;                                     // right half
  if (ch == 0x2591) return 0.25;
  if (ch == 0x2592) return 0.5;
  if (ch == 0x2593) return 0.75;
  if (ch == 0x2594 || ch == 0x2595) return 1 / 8.0;
  // Indexed from 0x2596: 0x2599 is entry 3, three quarters, and 0x259A entry 4, a diagonal pair,
  // one half.
  static const double quadrants[] = {0.25, 0.25, 0.25, 0.75, 0.5, 0.75, 0.75, 0.25, 0.5, 0.75};
  if (ch >= 0x2596 && ch <= 0x259F) return quadrants[ch - 0x2596];
  return -1;
}

}  // namespace cells_test
