// Finding the song of a runner program by its name; the equaliser's and
// the position line's layout.
#include "now_playing.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>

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

int lights_for_level(int level) {
  if (level <= 0) return 0;
  const double fraction = 1 + 20 * std::log10(std::min(level, 255) / 255.0) / kLevelRangeDb;
  return std::clamp(static_cast<int>(std::lround(fraction * kLights)), 1, kLights);
}

BarLayout bar_layout(int channels, int width) {
  constexpr int kWidestBar = 5;
  BarLayout layout;
  layout.bars = std::clamp(channels, 0, width / 2);
  if (layout.bars > 0) layout.bar_width = std::clamp(width / layout.bars - 1, 1, kWidestBar);
  return layout;
}

std::string where_text(const music_status::Fields& now) {
  std::string text(kWhereWidth, ' ');
  if (!now.playing) return text;
  char buf[64];
  std::snprintf(buf, sizeof buf, "song %u of %u  order %03u/%03u", unsigned(now.subsong), unsigned(now.subsongs),
                unsigned(now.order), unsigned(now.orders));
  const std::string made = buf;
  // Centred in the field; a count past 999 takes more room and is cut.
  const std::size_t pad = made.size() < kWhereWidth ? (kWhereWidth - made.size()) / 2 : 0;
  text.replace(pad, std::min(made.size(), kWhereWidth - pad), made.substr(0, kWhereWidth - pad));
  return text;
}

}  // namespace nowplay
