// Writing the pack's GIF89a files, through the platform's GIF encoder.
#include "gif_writer.h"

#include <fstream>

#include "gif_encoder.h"

namespace images {

// Turns a painted picture into a GIF file: it checks the frames, copies them with the shared
// palette into the encoder's structure, and encodes in memory before opening the file. An encoding
// failure therefore leaves an existing file untouched. Failures found here are thrown as GifError
// with the path in front.
void write_gif(const std::string& path, const GifPicture& picture) {
  if (picture.frames.empty()) throw GifError(path + ": no frames");
  int width = picture.frames[0].image.width(), height = picture.frames[0].image.height();
  // A single frame gets neither loop nor control block, so its delay does not matter.
  bool animated = picture.frames.size() > 1;
  picture::GifToWrite gif{.width = width, .height = height, .loop = animated, .comment = picture.comment};
  for (const Colour& c : picture.palette) gif.global.push_back({c.r, c.g, c.b});
  for (const GifFrame& f : picture.frames) {
    if (f.image.width() != width || f.image.height() != height) throw GifError(path + ": frame sizes differ");
    // An animation's frames each have their delay; each stays under the next.
    gif.frames.push_back({.width = width, .height = height, .indexes = f.image.pixels(),
                          .disposal = 1, .delay_cs = f.delay_cs, .control_block = animated});
  }
  std::vector<uint8_t> bytes;
  try {
    bytes = picture::encode_gif(gif);
  } catch (const picture::GifWriteError& e) {
    throw GifError(path + ": " + e.what());
  }
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  out.close();
  // Tested after close, because buffered bytes may only fail to reach the disk then.
  if (!out) throw GifError(path + ": cannot be written");
}

}  // namespace images
