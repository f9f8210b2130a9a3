// The styles of the demo pack's songs, by module base name.
#pragma once
#include <string>
#include <string_view>

#include "composer.h"

namespace music {

struct SongRecipe {
  std::string_view base_name;  // the module's base name in dravmodz or dravtro
  SongStyle style;             // title and artist are filled in from the song table
};

// The recipe for a base name, or nullptr.
const SongRecipe* recipe_for(std::string_view base_name);
// The intro and outro music "dravtro.mus".
const SongRecipe& intro_recipe();
// File extension of a module of this style: "mod", "s3m" or "it".
std::string_view extension_for(const SongStyle& style);
// The song message of an IT song, from its title and artist.
std::string song_message(const SongStyle& style);

}  // namespace music
