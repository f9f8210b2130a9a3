// Writes the 80x25 window of a picture's canvas, as packview shows it after
// Home (PACKVIEW_AT unset or "top") or End ("end"), in screen_dump's form:
// a first line with the canvas row shown on the window's first row, then
// one line per cell (row, column, character, attribute).
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

#include "art_canvas.h"
#include "common/screen/sauce.h"

int main(int argc, char** argv) {
  if (argc != 2) { std::fprintf(stderr, "usage: canvas_dump FILE\n"); return 2; }
  std::ifstream in(argv[1], std::ios::binary);
  if (!in) { std::fprintf(stderr, "canvas_dump: cannot read %s\n", argv[1]); return 1; }
  std::stringstream ss;
  ss << in.rdbuf();
  std::string bytes = ss.str();
  sauce::Record sauce;
  std::size_t content = bytes.size();
  const bool has = sauce::read(bytes, sauce, &content);
  bytes.resize(content);
  packview::Canvas canvas(has && sauce.width() > 80 ? sauce.width() : 80);
  canvas.draw(bytes);
  const char* at = std::getenv("PACKVIEW_AT");
  const int top = at && std::strcmp(at, "end") == 0 && canvas.rows() > 25 ? canvas.rows() - 25 : 0;
  std::printf("scrolls %d\n", top);
  for (int r = 0; r < 25; ++r)
    for (int c = 0; c < 80; ++c) {
      const screen::Cell cell = canvas.at(top + r, c);
      std::printf("%d %d %d %d\n", r, c, cell.ch, cell.attr);
    }
  return 0;
}
