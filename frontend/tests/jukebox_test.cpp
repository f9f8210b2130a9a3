// The jukebox's roads: every visit from the main menu's item 3 with a
// sound card, the lines it sends in dravmodz, and the page it comes back
// to; without a sound card the notice over the banner.
#include <gtest/gtest.h>

#include <filesystem>

#include "frontend_fixture.h"

namespace frontend_test {
namespace {

// Into the jukebox: sound card and device 1, then item 3.
const std::string kIntoJukebox = kCard + terminal_key::Down + terminal_key::Down + terminal_key::Enter;
const size_t kBeforeJukebox = start_with_card("sb").size() + menu().size();

const Lines kEnter_ = {{kPackDir, "cls"}, {kPackDir, "cd dravmodz"}, {kModDir, "cls"}};
const Lines kPage = {{kModDir, "cls"}, {kModDir, "type ..\\pack.dvk"}};
const Lines kNothing = {{kModDir, "cls"}, {kModDir, "cls"}};
const Lines kLeave = {{kModDir, "cd.."}};

Lines runner(const std::string& s) {
  return {{kModDir, "cls"},
          {kModDir, "ren " + s + ".dvk " + s + ".exe"},
          {kModDir, "..\\intromod " + s + ".exe " + s + " -q"},
          {kModDir, "ren " + s + ".exe *.dvk"},
          {kModDir, "cls"}};
}
Lines player(const std::string& s) { return {{kModDir, "cls"}, {kModDir, "dmp -l " + s}, {kModDir, "cls"}}; }

// Keys on a page: the marker to item i (from item 1) and Enter.
std::string pick(int item) { return (item == 5 ? terminal_key::Up : item == 4 ? terminal_key::Up + terminal_key::Up : times(item - 1, terminal_key::Down)) + terminal_key::Enter; }
const std::string kExitPage = pick(5), kMore = pick(4), kBack = pick(4), kRandom = pick(3);

TEST(Jukebox, LeaveKeyOnAFirstVisitPlaysNothingAndGoesBack) {
  for (const std::string& leave : {terminal_key::Esc, terminal_key::CtrlC}) {
    Pack p;
    auto r = p.run(kIntoJukebox + leave + "x");  // x ends the main menu's wait
    EXPECT_EQ(r.status, 255);
    EXPECT_EQ(from(r, kBeforeJukebox), join({kEnter_, kPage, kNothing, kLeave, menu()}));
  }
}

TEST(Jukebox, EachSongPlaysByItsPath) {
  struct Case {
    std::string keys;  // from page 1
    Lines played;
    Lines pages_before;  // pages shown before the choice
  };
  const Lines two_pages = join({kPage, kPage}), three_pages = join({kPage, kPage, kPage});
  const Case cases[] = {
      {pick(1), runner("lowtide"), kPage},
      {pick(2), runner("neonrain"), kPage},
      {pick(3), player("orbital"), kPage},
      {kMore + pick(1), runner("ironbeat"), two_pages},
      {kMore + pick(2), runner("nightcab"), two_pages},
      {kMore + pick(3), runner("starhop"), two_pages},
      {kMore + kMore + pick(1), runner("chipfire"), three_pages},
      {kMore + kMore + pick(2), player("dustdevl"), three_pages},
  };
  for (const auto& c : cases) {
    Pack p;
    // The song, its page again, then "Exit!" there.
    auto r = p.run(kIntoJukebox + c.keys + kExitPage + "x");
    EXPECT_EQ(from(r, kBeforeJukebox), join({kEnter_, c.pages_before, c.played, kPage, kNothing, kLeave, menu()}))
        << c.played[1].line;
  }
}

TEST(Jukebox, RunnerProgramIsStoredAsDvkAgainAfterItRan) {
  Pack p;
  auto r = p.run(kIntoJukebox + pick(1) + kExitPage + "x");
  EXPECT_TRUE(p.drive.exists("DRAVPACK/dravmodz/lowtide.dvk"));
  EXPECT_FALSE(p.drive.exists("DRAVPACK/dravmodz/lowtide.exe"));
  EXPECT_EQ(p.drive.read_file("DRAVPACK/dravmodz/lowtide.dvk"), "runner program lowtide\n");
}

TEST(Jukebox, MissingRunnerProgramStillSendsItsLines) {
  Pack p;
  std::filesystem::remove(p.drive.host("DRAVPACK/dravmodz/neonrain.dvk"));
  auto r = p.run(kIntoJukebox + pick(2) + kExitPage + "x");
  EXPECT_EQ(from(r, kBeforeJukebox), join({kEnter_, kPage, runner("neonrain"), kPage, kNothing, kLeave, menu()}));
}

TEST(Jukebox, LeaveKeyAfterASongPlaysItAgain) {
  for (const std::string& leave : {terminal_key::Esc, terminal_key::CtrlC}) {
    Pack p;
    auto r = p.run(kIntoJukebox + pick(3) + leave + leave + kExitPage + "x");
    EXPECT_EQ(from(r, kBeforeJukebox), join({kEnter_, kPage, player("orbital"), kPage, player("orbital"), kPage,
                                             player("orbital"), kPage, kNothing, kLeave, menu()}));
  }
}

TEST(Jukebox, SongChosenOnPageTwoShowsPageTwoAgain) {
  Pack p;
  auto r = p.run(kIntoJukebox + kMore + pick(1));  // the keyboard ends on the page that comes back
  EXPECT_EQ(r.status, 255);
  EXPECT_EQ(from(r, kBeforeJukebox), join({kEnter_, kPage, kPage, runner("ironbeat"), kPage}));
  EXPECT_EQ(r.text_at(7, 26, 19), "Iron Beat by Moloch");
  EXPECT_EQ(r.text_at(7, 24, 2), "\xAF\xAF");
  EXPECT_EQ(r.text_at(13, 26, 5), "More!");

  // A second song there: page 2 once more.
  auto again = p.run(kIntoJukebox + kMore + pick(1) + pick(3) + kExitPage + "x");
  EXPECT_EQ(from(again, kBeforeJukebox), join({kEnter_, kPage, kPage, runner("ironbeat"), kPage, runner("starhop"),
                                               kPage, kNothing, kLeave, menu()}));
}

TEST(Jukebox, MoreThenLeaveKeyOnAFirstVisitEndsTheJukebox) {
  Pack p;
  auto r = p.run(kIntoJukebox + kMore + kMore + terminal_key::Esc + "x");
  EXPECT_EQ(from(r, kBeforeJukebox), join({kEnter_, kPage, kPage, kPage, kNothing, kLeave, menu()}));
}

TEST(Jukebox, BackLeadsToPageOneAndPlaysNothing) {
  Pack p;
  // Back!, then Esc on page 1 shows page 1 again (the back marker is held),
  // then Exit!.
  auto r = p.run(kIntoJukebox + kMore + kMore + kBack + terminal_key::Esc + kExitPage + "x");
  EXPECT_EQ(from(r, kBeforeJukebox), join({kEnter_, kPage, kPage, kPage, kNothing, kPage, kNothing, kPage, kNothing,
                                           kLeave, menu()}));
  // The page after Back! is page 1.
  auto shown = p.run(kIntoJukebox + kMore + kMore + kBack);
  EXPECT_EQ(shown.text_at(7, 26, 18), "Lowtide by Krillex");
}

TEST(Jukebox, PlayAtRandomPlaysTheDrawnSongByItsPathAndShowsPageThree) {
  struct Case {
    Clock clock;
    Lines played;
  };
  // The draw number comes from the clock: 3 lowtide, 7 nightcab (runners),
  // 4 orbital, 2 dustdevl (player).
  const Case cases[] = {
      {kClockA, runner("lowtide")},
      {kClockB, runner("nightcab")},
      {{"10:00:00.06", 8, 3, 11, 3, 4}, player("orbital")},
      {{"10:00:00.19", 8, 1, 9, 1, 2}, player("dustdevl")},
  };
  for (const auto& c : cases) {
    Pack p;
    auto r = p.run(kIntoJukebox + kMore + kMore + kRandom, c.clock);
    EXPECT_EQ(from(r, kBeforeJukebox), join({kEnter_, kPage, kPage, kPage, c.played, kPage})) << c.clock.value;
    EXPECT_EQ(r.text_at(11, 26, 14), "Play at random") << c.clock.value;  // page 3 again
  }
}

TEST(Jukebox, ExitOnAnyPageEndsOnlyTheJukebox) {
  for (int page = 1; page <= 3; ++page) {
    Pack p;
    // After "Exit!" and the wait, the main menu comes back: item 5 of the
    // page was not taken for the main menu's "5. Exit".
    auto r = p.run(kIntoJukebox + times(page - 1, kMore) + kExitPage + "x" + terminal_key::Up + kLastEsc);
    EXPECT_EQ(r.status, 0);
    Lines pages;
    for (int i = 0; i < page; ++i) pages = join({pages, kPage});
    EXPECT_EQ(from(r, kBeforeJukebox), join({kEnter_, pages, kNothing, kLeave, menu(), shut_down_with_card("sb")}))
        << page;
  }
}

TEST(Jukebox, WithoutSoundCardShowsItsNoticeOverTheBannerInThePackDirectory) {
  Pack p;
  auto r = p.run(kNoCard + terminal_key::Down + terminal_key::Down + terminal_key::Enter);  // the keyboard ends during the main menu's wait
  EXPECT_EQ(r.status, 255);
  EXPECT_EQ(from(r, start_no_card().size() + 1), Lines({{kPackDir, "cls"}, {kPackDir, "type pack.dvk"}}));
  expect_chunked(r, 23, 12, {"But you ", "do not ", "have a ", "sound ", "card!"}, kClockA, "notice");
  EXPECT_EQ(r.text_at(0, 2, 9), "DRAV PACK");          // the banner under it
  EXPECT_EQ(r.text_at(11, 21, 1), "\xB1");
  EXPECT_EQ(r.text_at(11, 58, 1), "\xB1");  // after the notice and the "^C" of the end

  // The menu after it: item 3 was handed back, not 5.
  auto road = p.run(kNoCard + terminal_key::Down + terminal_key::Down + terminal_key::Enter + "x" + terminal_key::Up + kLastEsc);
  EXPECT_EQ(road.status, 0);
  EXPECT_EQ(road.lines, join({start_no_card(), menu(), {{kPackDir, "cls"}, {kPackDir, "type pack.dvk"}}, menu(),
                              shut_down_no_card()}));
}

}  // namespace
}  // namespace frontend_test
