// Finding the song of a runner program by its name.
#include "now_playing.h"

#include <cctype>

namespace nowplay {

std::string base_name(std::string_view path) {
  size_t slash = path.find_last_of("/\\");
  if (slash != std::string_view::npos) path.remove_prefix(slash + 1);
  size_t dot = path.find('.');
  if (dot != std::string_view::npos) path = path.substr(0, dot);
  std::string out;
  for (char c : path) out += char(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

const pack_content::Song* song_for_program(std::string_view program_path) {
  std::string name = base_name(program_path);
  for (const pack_content::Song& s : pack_content::kSongTable)
    if (s.base_name == name) return &s;
  return nullptr;
}

}  // namespace nowplay
