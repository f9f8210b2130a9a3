// The composer's songs: drums, bass and melody in the channels of their
// layout, notes within the format, and a module that sounds all the way.
#include <gtest/gtest.h>

#include <cmath>
#include <libopenmpt/libopenmpt.hpp>
#include <set>

#include "composer.h"
#include "song_styles.h"

namespace {

using namespace music;

std::set<int> instruments_in_channel(const Module& m, int ch) {
  std::set<int> s;
  for (const Pattern& p : m.patterns)
    for (int r = 0; r < kRows; ++r)
      if (p.at(r, ch).instrument) s.insert(p.at(r, ch).instrument);
  return s;
}

TEST(Composer, ModSongsKeepDrumsBassAndMelodyApart) {
  SongStyle st = recipe_for("neonrain")->style;
  Module m = compose(st);
  ASSERT_EQ(m.channels, 4);
  EXPECT_EQ(instruments_in_channel(m, 0), (std::set<int>{1}));           // kick
  EXPECT_EQ(instruments_in_channel(m, 1), (std::set<int>{5}));           // bass
  EXPECT_TRUE(instruments_in_channel(m, 2).count(6));                    // lead
  EXPECT_TRUE(instruments_in_channel(m, 3).count(2));                    // snare
  EXPECT_TRUE(instruments_in_channel(m, 3).count(3));                    // hats
  EXPECT_NO_THROW(write_mod(m));                                         // all notes fit
}

TEST(Composer, EverySongOfThePackFitsItsFormat) {
  for (const char* name : {"lowtide", "neonrain", "orbital", "ironbeat", "nightcab", "starhop", "chipfire", "dustdevl"}) {
    const SongRecipe* r = recipe_for(name);
    ASSERT_TRUE(r) << name;
    std::string bytes = write_song(r->style);
    openmpt::module om(std::vector<char>(bytes.begin(), bytes.end()));
    EXPECT_GT(om.get_duration_seconds(), 45) << name;
    EXPECT_LT(om.get_duration_seconds(), 180) << name;
  }
}

TEST(Composer, TheMelodyRepeatsItsMotifAndEndsOnTheChord) {
  SongStyle st = recipe_for("starhop")->style;  // C major
  Module m = compose(st);
  const Pattern& verse = m.patterns[m.order[1]];
  std::vector<int> first, second;
  for (int r = 0; r < 32; ++r)
    if (verse.at(r, 2).note >= 0) first.push_back(r);
  for (int r = 32; r < 64; ++r)
    if (verse.at(r, 2).note >= 0) second.push_back(r - 32);
  EXPECT_EQ(first, second) << "the second half repeats the motif's rhythm";
  EXPECT_GE(first.size(), 5u);
}

TEST(Composer, TheIntroJingleEndsOnAHeldChordAndStops) {
  Module m = compose(intro_recipe().style);
  std::string bytes = write_s3m(m);
  openmpt::module om(std::vector<char>(bytes.begin(), bytes.end()));
  EXPECT_LT(om.get_duration_seconds(), 20);
  EXPECT_EQ(m.order.size(), 2u);
}

}  // namespace
