// The content tables the generator paints and composes for: titles of 15
// to 34 characters, DOS base names, the song table's fixed shape, and the
// background modules among the runner songs.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "content.h"
#include "pictures.h"
#include "song_styles.h"

namespace {

std::string joined(const pack_content::Chunks& c) {
  std::string s;
  for (auto p : c.piece) s += p;
  return s;
}

bool dos_base_name(std::string_view n) {
  if (n.empty() || n.size() > 8) return false;
  for (char c : n)
    if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'))) return false;
  return true;
}

TEST(ContentTables, ArtCatalogueTitlesNamesAndPainters) {
  std::set<std::string_view> names;
  for (const auto& page : pack_content::kArtCatalogue)
    for (const auto& e : page) {
      std::string title = joined(e.title);
      EXPECT_GE(title.size(), 15u) << title;
      EXPECT_LE(title.size(), 34u) << title;
      for (auto p : e.title.piece) EXPECT_FALSE(p.empty()) << title;
      EXPECT_TRUE(title.ends_with(" by " + std::string(e.artist))) << title;
      EXPECT_TRUE(dos_base_name(e.picture)) << e.picture;
      EXPECT_TRUE(art::painter_for(e.picture)) << e.picture;
      names.insert(e.picture);
    }
  EXPECT_EQ(names.size(), 24u);
}

TEST(ContentTables, SongTableHasItsFixedShape) {
  using pack_content::SongPath;
  constexpr SongPath kPaths[8] = {SongPath::Runner, SongPath::Runner, SongPath::Player, SongPath::Runner,
                                  SongPath::Runner, SongPath::Runner, SongPath::Runner, SongPath::Player};
  constexpr int kDraws[8] = {3, 1, 4, 6, 7, 8, 5, 2};
  std::set<std::string_view> names, runners;
  for (int i = 0; i < 8; ++i) {
    const auto& s = pack_content::kSongTable[i];
    EXPECT_EQ(s.path, kPaths[i]) << i;
    EXPECT_EQ(s.draw_number, kDraws[i]) << i;
    EXPECT_TRUE(dos_base_name(s.base_name)) << s.base_name;
    EXPECT_NE(s.base_name, "booga") << "the jukebox's back marker";
    EXPECT_TRUE(music::recipe_for(s.base_name)) << s.base_name;
    std::string title = joined(s.title);
    EXPECT_GE(title.size(), 5u);
    EXPECT_LE(title.size(), 40u) << "a jukebox line from column 27";
    names.insert(s.base_name);
    if (s.path == SongPath::Runner) runners.insert(s.base_name);
  }
  EXPECT_EQ(names.size(), 8u);
  std::set<std::string_view> background(std::begin(pack_content::kBackgroundModules),
                                        std::end(pack_content::kBackgroundModules));
  EXPECT_EQ(background, runners);
}

}  // namespace
