// Notes at the foot of the screen, and the rows under them given back.
#include "foot_notes.h"

#include <unistd.h>

#include "common/console/console.h"
#include "common/screen/screen.h"

namespace audio {
namespace {

constexpr int kTop = 22, kBottom = 23;  // rows 23 and 24, counted from 0
constexpr int kLeft = 4;                // column 5
// The last column is never written: on the last rows it could scroll.
constexpr std::size_t kWidth = screen::kCols - 1 - kLeft;

}  // namespace

std::vector<std::string> wrap_words(std::string_view text, std::size_t width, std::size_t max_lines) {
  std::vector<std::string> lines;
  if (width == 0 || max_lines == 0) return lines;
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  while (!text.empty()) {
    if (lines.size() + 1 == max_lines && text.size() > width) {
      std::string last(text.substr(0, width > 3 ? width - 3 : 0));
      lines.push_back(last + "...");
      return lines;
    }
    std::size_t cut = text.size();
    if (cut > width) {
      cut = text.substr(0, width + 1).rfind(' ');
      if (cut == std::string_view::npos || cut == 0) cut = width;
    }
    std::string line(text.substr(0, cut));
    while (!line.empty() && line.back() == ' ') line.pop_back();
    lines.push_back(line);
    text.remove_prefix(cut);
    while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  }
  return lines;
}

void show_notes_at_foot(const std::vector<std::string>& notes, int wait_ms) {
  std::vector<std::string> lines;
  for (const std::string& note : notes)
    for (std::string& l : wrap_words(note, kWidth, kBottom - kTop + 1)) lines.push_back(std::move(l));
  if (lines.size() > std::size_t(kBottom - kTop + 1)) lines.resize(kBottom - kTop + 1);
  if (lines.empty()) return;

  screen::Cell under[(kBottom - kTop + 1) * screen::kCols];
  console::save_region(kTop, 0, kBottom, screen::kCols - 1, under);
  const int col = console::cursor_col(), row = console::cursor_row();
  const uint8_t attr = console::attr();
  console::fill(kTop, 0, kBottom, screen::kCols - 1, screen::Cell{' ', 0x07});
  console::set_attr(0x07);
  for (std::size_t i = 0; i < lines.size(); ++i) {
    console::goto_xy(kLeft, kTop + int(i));
    console::write(lines[i]);
  }
  console::flush();
  if (isatty(STDIN_FILENO)) {
    const int key = console::read_key_timeout(wait_ms);
    if (key == 0) console::read_key_timeout(0);  // the second half of an extended key
  }
  console::restore_region(kTop, 0, kBottom, screen::kCols - 1, under);
  console::set_attr(attr);
  console::goto_xy(col, row);
  console::flush();
}

}  // namespace audio
