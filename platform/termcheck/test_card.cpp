// The test card laid out on the 80x25 screen: the glyph table on the left,
// colours, box joins, shades and advice on the right, what was found below
// and the ruler on the last row; a second page with all that was found and
// all the advice when the card has no room for it. Cells are set by position, so the last
// cell of the screen is written without scrolling.
#include "test_card.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "common/console/baud_rate.h"
#include "common/terminal/terminal_query.h"

namespace termcheck {
namespace {

constexpr uint8_t kText = 0x07, kLabel = 0x0F, kTitle = 0x1F, kWarn = 0x0E;
constexpr const char* kTmuxRgbLine = "set -as terminal-features ',*:RGB'";

const char* const kColourNames[16] = {
    "black",     "blue",       "green",       "cyan",       "red",       "magenta",
    "brown",     "light grey", "dark grey",   "light blue", "light green", "light cyan",
    "light red", "light magenta", "yellow",   "white",
};

// Box joins in code page 437: single, double, and the two mixed kinds.
const char* const kBoxes[3] = {
    "\xDA\xC4\xC2\xC4\xBF \xC9\xCD\xCB\xCD\xBB \xD6\xC4\xD2\xC4\xB7 \xD5\xCD\xD1\xCD\xB8",
    "\xC3\xC4\xC5\xC4\xB4 \xCC\xCD\xCE\xCD\xB9 \xC7\xC4\xD7\xC4\xB6 \xC6\xCD\xD8\xCD\xB5",
    "\xC0\xC4\xC1\xC4\xD9 \xC8\xCD\xCA\xCD\xBC \xD3\xC4\xD0\xC4\xBD \xD4\xCD\xCF\xCD\xBE",
};
const char* const kShades[3] = {
    "\xB0\xB0\xB0\xB1\xB1\xB1\xB2\xB2\xB2\xDB\xDB\xDB",
    "\xDF\xDF\xDF\xDC\xDC\xDC\xDD\xDE\xDD\xDE \xFE",
    "\xB3\xBA\xC4\xCD \xFA\xF9\xFE \xAE\xAF",
};

void put(screen::Model& m, int row, int col, const std::string& text, uint8_t attr, int width = 80) {
  for (std::size_t i = 0; i < text.size() && col + static_cast<int>(i) < 80 && static_cast<int>(i) < width; ++i)
    m.cells[row][col + static_cast<int>(i)] = screen::Cell{static_cast<uint8_t>(text[i]), attr};
}

std::string format(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
std::string format(const char* fmt, ...) {
  char b[256];
  va_list ap;
  va_start(ap, fmt);
  std::vsnprintf(b, sizeof b, fmt, ap);
  va_end(ap);
  return b;
}

// Words into lines of at most `width` columns.
std::vector<std::string> wrap_words(const std::string& text, std::size_t width) {
  std::vector<std::string> lines;
  std::string line, word;
  auto add_word = [&] {
    if (word.empty()) return;
    if (!line.empty() && line.size() + 1 + word.size() > width) { lines.push_back(line); line.clear(); }
    line += (line.empty() ? "" : " ") + word;
    word.clear();
  };
  for (char c : text) {
    if (c == ' ') add_word();
    else word += c;
  }
  add_word();
  if (!line.empty()) lines.push_back(line);
  return lines;
}

std::string cell_words(const terminal::Caps& c) {
  if (c.cell_width == 0) return "cell size unknown";
  const char* from = c.cell_source == terminal::kCellAnswered ? "answered" : "window pixels";
  return format("cell %dx%d pixels (%s)", c.cell_width, c.cell_height, from);
}

std::string colour_words(const terminal::Caps& c) {
  std::string why = c.colours_forced ? "PACK_COLOURS" : "";
  switch (c.colours) {
    case terminal::kColoursPalette:
      if (!c.colours_forced) why = "answered";
      return "palette: 16 entries set to VGA, sent as 16-colour codes (" + why + ")";
    case terminal::kColours24bit:
      if (!c.colours_forced) why = c.kitty ? "it has kitty graphics" : "COLORTERM or TERM";
      return "24bit: exact VGA colours as RGB (" + why + ")";
    default:
      if (!c.colours_forced) why = "no palette answer, no COLORTERM";
      return "16: its own colours, bright as 90-97 (" + why + ")";
  }
}

std::string hex_colour(const uint8_t* rgb) { return format("%02x%02x%02x", rgb[0], rgb[1], rgb[2]); }

// The terminal's own colours as it answered them (OSC 10/11).
std::string theme_words(const terminal::Caps& c) {
  if (!(c.default_answered & 2)) return "its background not told";
  std::string words = "background " + hex_colour(c.default_bg);
  if (c.default_answered & 1) words += ", text " + hex_colour(c.default_fg);
  return words;
}

}  // namespace

bool background_not_black(const terminal::Caps& c) {
  if (!(c.default_answered & 2)) return false;
  return c.default_bg[0] + c.default_bg[1] + c.default_bg[2] > 3 * 16;
}

std::string speed_words(const char* setting) {
  baud_rate::Setting speed = baud_rate::parse(setting);
  if (speed.bad) return format("full (PACK_BAUD=%.12s: not %d to %d)", setting, baud_rate::kSlowest, baud_rate::kFastest);
  if (speed.bits_per_second == 0) return "full (PACK_BAUD unset)";
  return format("%d bits per second (PACK_BAUD)", speed.bits_per_second);
}

std::vector<std::string> findings(const Facts& f) {
  const terminal::Caps& c = f.caps;
  std::vector<std::string> out;
  std::string asked;
  if (!c.probed) asked = "not asked: input or output is no terminal";
  else if (!c.answered) asked = format("asked, no answer in %d ms", terminal::kQueryWaitMs);
  else asked = format("asked, answered in %d ms", c.wait_ms);
  std::string name = c.version[0] ? std::string(c.version).substr(0, 24) : "no version given";
  std::string size = f.cols > 0 ? format("%dx%d", f.cols, f.rows) : "size unknown";
  out.push_back("Terminal  " + name + ", " + size + ", " + asked + "; " + theme_words(c));
  out.push_back("Colours   " + colour_words(c));
  out.push_back(format("Graphics  sixel %s, kitty %s, ", c.sixel ? "yes" : "no", c.kitty ? "yes" : "no") +
                cell_words(c));
  out.push_back(std::string("Width     ambiguous characters (box lines, shades) take ") +
                (!c.width_answered ? "? cells: not measured" : c.ambiguous_wide ? "2 cells" : "1 cell"));
  out.push_back("Screen    " + f.screen_mode + ": " + f.screen_reason);
  out.push_back("Pictures  " + f.pictures + "; speed " + f.speed);
  // A finding longer than a row goes on below its label, never cut.
  std::vector<std::string> lines;
  for (const std::string& finding : out) {
    bool first = true;
    for (const std::string& l : wrap_words(finding.substr(10), 70)) {
      lines.push_back((first ? finding.substr(0, 10) : std::string(10, ' ')) + l);
      first = false;
    }
  }
  return lines;
}

std::vector<std::string> advice(const Facts& f) {
  const terminal::Caps& c = f.caps;
  std::vector<std::string> out;
  if (c.width_answered && c.ambiguous_wide)
    out.push_back("Box lines and shades are drawn two cells wide: set the terminal's ambiguous "
                  "width to narrow.");
  if (f.cols > 0 && (f.cols < 80 || f.rows < 25))
    out.push_back(format("At %dx%d only part of the 80x25 screen shows: make it larger.", f.cols, f.rows));
  if (c.colours == terminal::kColours16)
    out.push_back("Colours follow the terminal's theme: COLORTERM=truecolor gives exact ones.");
  if (c.probed && !c.answered) out.push_back("No answer came: the choices are the environment's.");
  if (background_not_black(c))
    out.push_back("The background is " + hex_colour(c.default_bg) +
                  ", not black: the pack sends black as a colour, so the art keeps it; " +
                  hex_colour(c.default_bg) + " shows only around the 80x25 screen.");
  if (c.under_tmux) {
    out.push_back("For exact colours under tmux, add to ~/.tmux.conf:");
    out.push_back(kTmuxRgbLine);
  }
  return out;
}

namespace {

void blank(screen::Model& m) {
  for (auto& row : m.cells)
    for (auto& cell : row) cell = screen::Cell{' ', kText};
  m.row = 24;
  m.col = 0;
}

// A finding's lines: its label bright.
void put_finding(screen::Model& m, int row, const std::string& line) {
  put(m, row, 0, line, kText);
  if (line[0] != ' ') put(m, row, 0, line.substr(0, line.find(' ')), kLabel);
}

void put_ruler(screen::Model& m) {
  // A dot a column, ':' at every fifth, the tens digit at every tenth.
  std::string ruler;
  for (int col = 1; col <= 80; ++col)
    ruler += col % 10 == 0 ? static_cast<char>('0' + col / 10 % 10) : col % 5 == 0 ? ':' : '.';
  put(m, 24, 0, ruler, kLabel);
}

// Each piece of advice in lines of at most `width` columns; one that fits
// a line on its own (the tmux line) is never broken.
std::vector<std::string> advice_lines(const Facts& f, std::size_t width) {
  std::vector<std::string> lines;
  for (const std::string& a : advice(f)) {
    if (a.size() <= width) { lines.push_back(a); continue; }
    for (const std::string& l : wrap_words(a, width)) lines.push_back(l);
  }
  return lines;
}

}  // namespace

std::vector<std::string> report(const Facts& f) {
  std::vector<std::string> lines = findings(f);
  for (const std::string& a : advice(f)) {
    bool first = true;
    for (const std::string& l : wrap_words(a, 70)) {
      lines.push_back((first ? "Advice    " : "          ") + l);
      first = false;
    }
  }
  return lines;
}

bool draw(const Facts& f, screen::Model& m) {
  blank(m);
  std::vector<std::string> advised = advice_lines(f, 44);
  std::vector<std::string> found = findings(f);
  const bool fits = advised.size() <= 5 && found.size() <= 7;  // the rows the card has for them
  put(m, 0, 0, std::string(80, ' '), kTitle);
  put(m, 0, 37, "TERMCHECK  test card", kTitle);
  put(m, 0, 64, fits ? "Any key leaves" : "Any key: the rest", kTitle);
  // Glyph table, rows 0..16, columns 0..34 (the column digits in the title bar).
  const char* hex = "0123456789ABCDEF";
  for (int c = 0; c < 16; ++c) put(m, 0, 3 + 2 * c, std::string(1, hex[c]), kTitle);
  for (int r = 0; r < 16; ++r) {
    put(m, 1 + r, 1, std::string(1, hex[r]), kLabel);
    for (int c = 0; c < 16; ++c) m.cells[1 + r][3 + 2 * c] = screen::Cell{static_cast<uint8_t>(r * 16 + c), kText};
  }
  // Colours, rows 1..8 from column 36.
  for (int i = 0; i < 8; ++i) {
    for (int half = 0; half < 2; ++half) {
      int colour = i + 8 * half, col = 36 + 22 * half;
      put(m, 1 + i, col, "\xDB\xDB\xDB", static_cast<uint8_t>(colour));
      put(m, 1 + i, col + 4, format("%2d %s", colour, kColourNames[colour]), kText, 18);
    }
  }
  for (int r = 0; r < 3; ++r) put(m, 9 + r, 36, kBoxes[r], kText);
  for (int r = 0; r < 3; ++r) put(m, 9 + r, 62, kShades[r], kText);
  // Advice: rows 12..16 on the right; what does not fit goes on the next page.
  if (advised.empty()) advised.push_back("Nothing to advise: the art should look as drawn.");
  if (!fits) {
    advised.resize(4);
    advised.push_back("More on the next page: press a key.");
  }
  for (std::size_t i = 0; i < advised.size() && i < 5; ++i) put(m, 12 + static_cast<int>(i), 36, advised[i], kWarn);
  for (std::size_t i = 0; i < found.size() && i < 7; ++i) put_finding(m, 17 + static_cast<int>(i), found[i]);
  put_ruler(m);
  return fits;
}

void draw_rest(const Facts& f, screen::Model& m) {
  blank(m);
  put(m, 0, 0, std::string(80, ' '), kTitle);
  put(m, 0, 1, "TERMCHECK  what was found, and advice", kTitle);
  put(m, 0, 65, "Any key leaves", kTitle);
  int row = 2;
  for (const std::string& line : findings(f))
    if (row < 24) put_finding(m, row++, line);
  ++row;
  for (const std::string& line : advice_lines(f, 80))
    if (row < 24) put(m, row++, 0, line, kWarn);
  put_ruler(m);
}

}  // namespace termcheck
