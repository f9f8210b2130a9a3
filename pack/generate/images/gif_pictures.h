// The GIF pictures of dravgif, painted by code.
#pragma once
#include <string>
#include <vector>

#include "gif_writer.h"

namespace images {

struct NamedGif {
  std::string file_name;  // 8.3, lower case, ".gif"
  std::string artist;
  GifPicture picture;
};

std::vector<NamedGif> paint_gif_pictures();

}  // namespace images
