// Canvas to ANSI bytes, and the SAUCE record.
#include "ansi_writer.h"

#include <algorithm>

#include "common/screen/sauce.h"

namespace art {

namespace {

// SGR colour numbers count red first; the PC's text colours count blue first.
constexpr int kSgrColour[8] = {0, 4, 2, 6, 1, 5, 3, 7};

bool is_blank(const Cell& c) { return (c.ch == ' ' || c.ch == 0 || c.ch == 255) && c.bg == 0; }

// The colour state of the console while the stream is written.
struct Pen {
  int fg = 7, bg = 0;
};

// Writes the ESC[...m that takes `pen` to what `cell` needs. A space needs
// only its background and a full block only its foreground.
void change_colours(std::string& out, Pen& pen, const Cell& cell) {
  bool needs_fg = cell.ch != ' ' && cell.ch != 0 && cell.ch != 255;
  bool needs_bg = cell.ch != 219;
  int fg = needs_fg ? cell.fg : pen.fg;
  int bg = needs_bg ? cell.bg : pen.bg;
  std::string params;
  auto add = [&](int n) {
    if (!params.empty()) params += ';';
    params += std::to_string(n);
  };
  Pen next = pen;
  if (pen.fg >= 8 && fg < 8) {  // bright off takes a reset: grey on black
    add(0);
    next = Pen{};
  }
  if (fg >= 8 && next.fg < 8) add(1);
  if ((fg & 7) != (next.fg & 7)) add(30 + kSgrColour[fg & 7]);
  if (bg != next.bg) add(40 + kSgrColour[bg]);
  if (params.empty()) return;
  out += "\x1b[" + params + "m";
  pen.fg = fg;
  pen.bg = bg;
}

void reset(std::string& out, Pen& pen) {
  out += "\x1b[0m";
  pen = Pen{};
}

void put_text(char* field, std::string_view text, size_t width) {
  std::fill(field, field + width, ' ');
  std::copy_n(text.begin(), std::min(text.size(), width), field);
}

}  // namespace

std::string to_ansi(const Canvas& canvas, const AnsiOptions& options) {
  int rows = canvas.rows();
  // Column 80 is never written (see the header).
  auto last_visible = [&](int y) {
    int last = kCols - 2;
    while (last >= 0 && is_blank(canvas.at(last, y))) --last;
    return last;
  };
  while (rows > 0 && last_visible(rows - 1) < 0) --rows;

  std::string out;
  Pen pen;
  reset(out, pen);
  for (int y = 0; y < rows; ++y) {
    bool final_row = y == rows - 1;
    int last = last_visible(y);
    for (int x = 0; x <= last;) {
      int gap = 0;
      while (x + gap <= last && is_blank(canvas.at(x + gap, y))) ++gap;
      if (gap >= 2) {
        if (pen.bg != 0) reset(out, pen);
        out += "\x1b[" + std::to_string(gap) + "C";
        x += gap;
        continue;
      }
      const Cell& c = canvas.at(x, y);
      change_colours(out, pen, c);
      out += static_cast<char>(c.ch);
      ++x;
    }
    if (pen.bg != 0 || final_row) reset(out, pen);
    if (!final_row || options.final_line_break) out += "\r\n";
  }
  if (rows == 0 && options.final_line_break) out += "\r\n";
  return out;
}

std::string sauce_record(const SauceInfo& info, uint32_t content_size) {
  std::string record = sauce::ansi_record();  // no iCE colours, 8-pixel letters
  char* r = record.data();
  put_text(r + sauce::kTitle, info.title, sauce::kTitleLength);
  put_text(r + sauce::kAuthor, info.author, sauce::kAuthorLength);
  put_text(r + sauce::kGroup, info.group, sauce::kGroupLength);
  put_text(r + sauce::kDate, info.date, sauce::kDateLength);
  for (int i = 0; i < 4; ++i) r[sauce::kFileSize + i] = char((content_size >> (8 * i)) & 0xFF);
  r[sauce::kWidth] = 80;
  r[sauce::kWidth + 1] = 0;
  r[sauce::kLines] = char(info.lines & 0xFF);
  r[sauce::kLines + 1] = char((info.lines >> 8) & 0xFF);
  std::copy_n("IBM VGA", 7, r + sauce::kFont);
  return std::string(1, '\x1a') + record;
}

}  // namespace art
