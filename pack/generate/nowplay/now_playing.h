// What the now-playing screen shows for a program name: the song of the
// jukebox's table whose base name the program carries (LOWTIDE.EXE,
// /x/lowtide.dvk), or none.
#pragma once
#include <string>
#include <string_view>

#include "content.h"

namespace nowplay {

// The base name of a program path: without directories and extension, in
// lower case (DOS names match without regard to case).
std::string base_name(std::string_view path);
// The song whose base name matches, or nullptr.
const pack_content::Song* song_for_program(std::string_view program_path);

}  // namespace nowplay
