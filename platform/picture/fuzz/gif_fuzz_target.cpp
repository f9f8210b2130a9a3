// Fuzz target: any bytes through the GIF block walk, giflib and our frame
// composition.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "gif_picture.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  picture::GifPicture g;
  std::string error;
  if (!g.open(std::vector<uint8_t>(data, data + size), error)) return 0;
  int frames = 0;
  while (g.next_frame() && ++frames < 64) {}
  return 0;
}
