// What the now-playing screen shows for a program name: the song of the
// jukebox's table whose base name the program carries (LOWTIDE.EXE,
// /x/lowtide.dvk), or none.
#pragma once
#include <string>
#include <string_view>

#include "common/segment/music_status.h"
#include "content.h"

namespace nowplay {

// The base name of a program path: without directories and extension, in
// lower case (DOS names match without regard to case).
std::string base_name(std::string_view path);
// The song whose base name matches, or nullptr.
const pack_content::Song* song_for_program(std::string_view program_path);

// The equaliser: one bar per channel, each of at most kLights lights, on a
// decibel scale kLevelRangeDb deep (a quiet channel still shows, silence
// shows nothing).
constexpr int kLights = 6;
constexpr double kLevelRangeDb = 36;
int lights_for_level(int level);  // level 0..255 of full scale
// Bars shown and the columns each takes (light cells, then a gap of one)
// for `channels` channels in `width` columns.
struct BarLayout {
  int bars = 0, bar_width = 0;
};
BarLayout bar_layout(int channels, int width);

// "song 1 of 2  order 003/018" for what plays, blanks of the same width
// when nothing does: always kWhereWidth characters.
constexpr std::size_t kWhereWidth = 26;
std::string where_text(const music_status::Fields& now);

}  // namespace nowplay
