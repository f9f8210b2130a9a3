// packgen TREE [NOWPLAY]: writes the demo pack's content files into TREE,
// laid out as the installed pack; NOWPLAY is the built now-playing program
// that becomes each runner song's NAME.dvk.
#include <cstdio>
#include <exception>

#include "output.h"

int main(int argc, char** argv) {
  if (argc < 2 || argc > 3) {
    std::fprintf(stderr, "usage: packgen TREE [NOWPLAY]\n");
    return 2;
  }
  packgen::fs::path tree = argv[1];
  packgen::fs::path nowplay = argc == 3 ? argv[2] : "";
  try {
    for (const char* dir : {"dravapp", "dravgif", "dravsi", "dravmodz", "dravtro"})
      packgen::fs::create_directories(tree / dir);
    packgen::remove_stale_content(tree);
    packgen::write_banner_and_pictures(tree);
    packgen::write_music(tree, nowplay);
    packgen::write_gifs(tree);
    packgen::write_animations(tree);
    packgen::write_device_files(tree);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "packgen: %s\n", e.what());
    return 1;
  }
  return 0;
}
