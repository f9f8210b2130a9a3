// dravmodz: the eight songs of the jukebox as modules (the six runner songs
// are the background modules too) and, for each runner song, NAME.dvk, the
// now-playing program; dravtro: the intro music "dravtro.mus".
#include <fstream>
#include <sstream>

#include "composer.h"
#include "output.h"
#include "song_styles.h"

namespace packgen {

namespace {
std::string module_bytes(music::SongStyle style) {
  if (style.format == music::Format::It) style.message = music::song_message(style);
  return music::write_song(style);
}

std::string read_file(const fs::path& p) {
  std::ifstream f(p, std::ios::binary);
  if (!f) throw Failure("cannot read " + p.string());
  std::ostringstream s;
  s << f.rdbuf();
  return s.str();
}
}  // namespace

void write_music(const fs::path& tree, const fs::path& nowplay) {
  fs::path dir = tree / "dravmodz";
  std::string program = nowplay.empty() ? std::string() : read_file(nowplay);
  for (const pack_content::Song& song : pack_content::kSongTable) {
    const music::SongRecipe* recipe = music::recipe_for(song.base_name);
    if (!recipe) throw Failure("no recipe for the song " + std::string(song.base_name));
    music::SongStyle style = recipe->style;
    Credit credit = split_credit(joined(song.title));
    style.title = credit.work;
    style.artist = credit.artist;
    std::string base(song.base_name);
    write_file(dir / (base + "." + std::string(music::extension_for(style))), module_bytes(style));
    if (song.path == pack_content::SongPath::Runner && !program.empty()) {
      fs::path target = dir / (base + ".dvk");
      write_file(target, program);
      fs::permissions(target, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                  fs::perms::others_read | fs::perms::others_exec);
    }
  }
  write_file(tree / "dravtro" / "dravtro.mus", module_bytes(music::intro_recipe().style));
}

}  // namespace packgen
