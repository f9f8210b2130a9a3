// picture_render FILE [symbols|sixel|kitty]: a GIF's frames drawn as our
// viewers draw them, written to standard output, so the whole command can
// be timed beside the chafa command on the same file. With ALL as a third
// argument every frame of an animation is drawn, not only the first.
#include <cstdio>
#include <cstring>
#include <string>

#include "gif_picture.h"
#include "terminal_picture.h"

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: picture_render FILE [symbols|sixel|kitty] [ALL]\n");
    return 2;
  }
  picture::GraphicsMode mode = picture::GraphicsMode::Symbols;
  if (argc > 2) {
    if (auto m = picture::parse_graphics_mode(argv[2])) mode = *m;
  }
  const bool all = argc > 3 && std::strcmp(argv[3], "ALL") == 0;
  picture::GifPicture gif;
  std::string error;
  if (!gif.load(argv[1], error)) {
    std::fprintf(stderr, "%s: %s\n", argv[1], error.c_str());
    return 1;
  }
  picture::TerminalPicture tp(mode, 10, 20);
  const picture::CellRect where = tp.place(gif.width(), gif.height());
  while (gif.next_frame()) {
    const std::string& bytes = tp.render(gif.canvas(), where);
    std::fwrite(bytes.data(), 1, bytes.size(), stdout);
    if (!all) break;
  }
  return 0;
}
