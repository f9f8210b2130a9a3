// dravgif: the GIF pictures; dravtro: the intro and outro animations.
#include "animations.h"
#include "gif_pictures.h"
#include "output.h"

namespace packgen {

void write_gifs(const fs::path& tree) {
  for (const images::NamedGif& g : images::paint_gif_pictures()) {
    fs::path path = tree / "dravgif" / g.file_name;
    images::write_gif(path.string(), g.picture);
    // giflib creates its files readable by their owner alone.
    fs::permissions(path, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
                              fs::perms::others_read);
  }
}

void write_animations(const fs::path& tree) {
  write_file(tree / "dravtro" / "dravtro.dvk", images::write_fli(images::intro_frames(), images::kAnimationJiffies));
  write_file(tree / "dravtro" / "dravend.dvk", images::write_fli(images::outro_frames(), images::kAnimationJiffies));
}

}  // namespace packgen
