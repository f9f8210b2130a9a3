// The runner songs' now-playing program: it finds its song by the name it
// was started under, shows the title and ends at a key.
#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>

#include "harness.h"
#include "now_playing.h"

namespace {

struct NameCase {
  const char* program;
  const char* base;  // nullptr: no song
};

class SongByProgramName : public ::testing::TestWithParam<NameCase> {};

TEST_P(SongByProgramName, FindsTheSongOfTheTable) {
  const pack_content::Song* s = nowplay::song_for_program(GetParam().program);
  if (!GetParam().base) {
    EXPECT_EQ(s, nullptr);
    return;
  }
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->base_name, GetParam().base);
}

std::string case_name(const ::testing::TestParamInfo<NameCase>& p) {
  std::string n;
  for (const char* c = p.param.program; *c; ++c) n += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
  return n.empty() ? "empty" : n;
}

INSTANTIATE_TEST_SUITE_P(Names, SongByProgramName,
                         ::testing::Values(NameCase{"LOWTIDE.EXE", "lowtide"},
                                           NameCase{"/pack/dravmodz/neonrain.exe", "neonrain"},
                                           NameCase{"C:\\DRAVPACK\\DRAVMODZ\\IRONBEAT.DVK", "ironbeat"},
                                           NameCase{"nightcab", "nightcab"},
                                           NameCase{"nightcabx.exe", nullptr},
                                           NameCase{"booga.exe", nullptr},
                                           NameCase{"", nullptr}),
                         case_name);

std::string screen_text(const harness::Result& r) {
  std::string all;
  for (int row = 0; row < 25; ++row) all += r.row_text(row) + "\n";
  return all;
}

TEST(NowPlaying, LightsAndBars) {
  struct Level {
    int level, lights;
  } levels[] = {{0, 0}, {-5, 0}, {1, 1}, {64, 4}, {128, 5}, {255, 6}, {999, 6}};
  for (const Level& l : levels) EXPECT_EQ(nowplay::lights_for_level(l.level), l.lights) << l.level;
  struct Layout {
    int channels, bars, width;
  } layouts[] = {{0, 0, 0}, {4, 4, 5}, {8, 8, 5}, {16, 16, 2}, {32, 26, 1}};
  for (const Layout& l : layouts) {
    const nowplay::BarLayout got = nowplay::bar_layout(l.channels, 52);
    EXPECT_EQ(got.bars, l.bars) << l.channels;
    EXPECT_EQ(got.bar_width, l.width) << l.channels;
    EXPECT_LE(got.bars * (got.bar_width + 1) - 1, 52);
  }
}

TEST(NowPlaying, WhereTheSongIs) {
  music_status::Fields now{};
  EXPECT_EQ(nowplay::where_text(now), std::string(nowplay::kWhereWidth, ' '));
  now.playing = 1;
  now.subsong = 2;
  now.subsongs = 3;
  now.order = 7;
  now.orders = 18;
  EXPECT_EQ(nowplay::where_text(now), "song 2 of 3  order 007/018");
  now.subsong = now.subsongs = 1;
  now.order = 12345;
  now.orders = 40000;
  const std::string wide = nowplay::where_text(now);
  EXPECT_EQ(wide.size(), nowplay::kWhereWidth);
  EXPECT_EQ(wide.rfind("song 1 of 1  order 12345/", 0), 0u) << wide;
}

TEST(NowPlaying, ShowsTheTitleOfItsSongAndEndsAtAKey) {
  harness::Drive drive;
  drive.make_dir("DRAVPACK\\dravmodz");
  std::string program = drive.host("DRAVPACK\\dravmodz") + "/starhop.exe";
  std::filesystem::copy_file(NOWPLAY_PATH, program);
  harness::Drive::Options o;
  o.keys = "x";
  o.start_dir = "\\DRAVPACK\\dravmodz";
  harness::Result r = drive.run(program, o);
  EXPECT_EQ(r.status, 0);
  std::string text = screen_text(r);
  EXPECT_NE(text.find("Star Hop by Krillex"), std::string::npos) << text;
  EXPECT_NE(text.find("now playing"), std::string::npos) << text;
  EXPECT_NE(text.find("press any key"), std::string::npos) << text;
}

TEST(NowPlaying, UnderAnotherNameShowsThePack) {
  harness::Drive drive;
  std::string program = drive.root() + "/whatever.exe";
  std::filesystem::copy_file(NOWPLAY_PATH, program);
  harness::Drive::Options o;
  o.keys = "\r";
  harness::Result r = drive.run(program, o);
  EXPECT_EQ(r.status, 0);
  EXPECT_NE(screen_text(r).find(std::string(pack_content::kPackName)), std::string::npos);
}

TEST(NowPlaying, TheBreakKeyEndsItWithStatus255) {
  harness::Drive drive;
  std::string program = drive.root() + "/lowtide.exe";
  std::filesystem::copy_file(NOWPLAY_PATH, program);
  harness::Drive::Options o;
  o.keys = "\x1c";
  EXPECT_EQ(drive.run(program, o).status, 255);
}

}  // namespace
