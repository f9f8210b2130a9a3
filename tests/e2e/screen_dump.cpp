// Writes the cells a file leaves on the 80x25 screen after "type" (up to
// its end-of-file byte), one line per cell: row, column, character and
// attribute, after a first line with the number of rows scrolled off and
// where the cursor ended. For comparing our rendering with other renderers.
#include <unistd.h>

#include <cstdio>

#include "common/screen/ansi_parser.h"
#include "common/screen/ansi_screen.h"
#include "common/screen/screen.h"
#include "harness.h"
#include "scroll_counter.h"

int main(int argc, char** argv) {
  if (argc != 2) { std::fprintf(stderr, "usage: screen_dump FILE\n"); return 2; }
  if (access(argv[1], R_OK) != 0) { std::fprintf(stderr, "screen_dump: cannot read %s\n", argv[1]); return 1; }
  std::string bytes = harness::read_file(argv[1]);
  auto eof = bytes.find('\x1a');
  if (eof != std::string::npos) bytes.resize(eof);
  // Counts the rows that scrolled off, so the caller can line our 25 rows
  // up with a renderer that draws the whole file.
  harness::ScrollCounter counter;
  screen::Model model;
  screen::Screen s(model, &counter);
  ansi::Parser parser;
  ansi::ScreenExecutor exec(s);
  parser.feed(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), exec);
  std::printf("scrolls %d cursor %d %d\n", counter.scrolls, model.row, model.col);
  for (int r = 0; r < screen::kRows; ++r)
    for (int c = 0; c < screen::kCols; ++c)
      std::printf("%d %d %d %d\n", r, c, model.cells[r][c].ch, model.cells[r][c].attr);
  return 0;
}
