// The test card laid out on the 80x25 screen: the glyph table on the left,
// colours, box joins, shades and advice on the right, what was found below
// and the ruler on the last row. Cells are set by position, so the last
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

}  // namespace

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
  out.push_back("Terminal  " + name + ", " + size + ", " + asked);
  out.push_back("Colours   " + colour_words(c));
  out.push_back(format("Graphics  sixel %s, kitty %s, ", c.sixel ? "yes" : "no", c.kitty ? "yes" : "no") +
                cell_words(c));
  out.push_back(std::string("Width     ambiguous characters (box lines, shades) take ") +
                (!c.width_answered ? "? cells: not measured" : c.ambiguous_wide ? "2 cells" : "1 cell"));
  out.push_back("Screen    " + f.screen_mode + ": " + f.screen_reason);
  out.push_back("Pictures  " + f.pictures + "; speed " + f.speed);
  for (std::string& line : out)
    if (line.size() > 80) line.resize(80);
  return out;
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
    out.push_back("Colours follow the terminal's theme (bold-as-bright does not matter: bright is "
                  "sent as 90-97). COLORTERM=truecolor gives exact ones.");
  if (c.probed && !c.answered) out.push_back("No answer came: the choices are the environment's.");
  return out;
}

void draw(const Facts& f, screen::Model& m) {
  for (auto& row : m.cells)
    for (auto& cell : row) cell = screen::Cell{' ', kText};
  put(m, 0, 0, std::string(80, ' '), kTitle);
  put(m, 0, 1, "TERMCHECK  the pack's test card: what this terminal shows", kTitle);
  put(m, 0, 65, "Any key leaves", kTitle);
  // Glyph table, rows 1..17, columns 0..33.
  const char* hex = "0123456789ABCDEF";
  for (int c = 0; c < 16; ++c) put(m, 1, 3 + 2 * c, std::string(1, hex[c]), kLabel);
  for (int r = 0; r < 16; ++r) {
    put(m, 2 + r, 1, std::string(1, hex[r]), kLabel);
    for (int c = 0; c < 16; ++c) m.cells[2 + r][3 + 2 * c] = screen::Cell{static_cast<uint8_t>(r * 16 + c), kText};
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
  // Advice: rows 12..17 on the right.
  std::vector<std::string> lines;
  for (const std::string& a : advice(f))
    for (const std::string& l : wrap_words(a, 44)) lines.push_back(l);
  if (lines.empty()) lines.push_back("Nothing to advise: the art should look as drawn.");
  for (std::size_t i = 0; i < lines.size() && i < 6; ++i) put(m, 12 + static_cast<int>(i), 36, lines[i], kWarn);
  std::vector<std::string> found = findings(f);
  for (std::size_t i = 0; i < found.size() && i < 6; ++i) {
    put(m, 18 + static_cast<int>(i), 0, found[i], kText);
    put(m, 18 + static_cast<int>(i), 0, found[i].substr(0, found[i].find(' ')), kLabel);
  }
  // Ruler: a dot a column, ':' at every fifth, the tens digit at every tenth.
  std::string ruler;
  for (int col = 1; col <= 80; ++col)
    ruler += col % 10 == 0 ? static_cast<char>('0' + col / 10 % 10) : col % 5 == 0 ? ':' : '.';
  put(m, 24, 0, ruler, kLabel);
  m.row = 24;
  m.col = 0;
}

}  // namespace termcheck
