// The main sequence: the wait after a section, the leave keys on item 5
// against the other items, keys that mean nothing, a pack with files
// missing, and keys typed ahead for a child.
#include <gtest/gtest.h>

#include <filesystem>

#include "frontend_fixture.h"

namespace fs = std::filesystem;

namespace frontend_test {
namespace {

// Blank but for the "^C" that the keyboard's end echoes on row 1.
bool blank_screen(const harness::Result& r) {
  if (r.text_at(0, 0, 80) != "^C" + std::string(78, ' ')) return false;
  for (int row = 1; row < 25; ++row)
    if (r.text_at(row, 0, 80) != std::string(80, ' ')) return false;
  return true;
}

TEST(MainMenu, EnterOnExitClearsTheScreenAndWaitsForOneKey) {
  Pack p;
  auto waiting = p.run(kNoCard + terminal_key::Up + terminal_key::Enter);  // the keyboard ends during the wait
  EXPECT_EQ(waiting.status, 255);
  EXPECT_EQ(waiting.lines, join({start_no_card(), menu()}));
  EXPECT_TRUE(blank_screen(waiting));

  for (const std::string& key : {std::string("x"), terminal_key::Down, terminal_key::Enter}) {  // any key, an extended one too
    auto r = p.run(kNoCard + terminal_key::Up + terminal_key::Enter + key);
    EXPECT_EQ(r.status, 0) << key;
    EXPECT_EQ(r.lines, join({start_no_card(), menu(), shut_down_no_card()})) << key;
  }
}

TEST(MainMenu, LeaveKeyShutsDownOnExitAndRedrawsOnOtherItems) {
  for (const std::string& leave : {terminal_key::Esc, terminal_key::CtrlC}) {
    Pack p;
    // On "5. Exit": the shutdown at once, no key waited for.
    auto on_exit = p.run(kNoCard + terminal_key::Up + leave + "z");
    EXPECT_EQ(on_exit.status, 0);
    EXPECT_EQ(on_exit.lines, join({start_no_card(), menu(), shut_down_no_card()}));

    // On items 1 to 4: the menu again, banner and all, marker on item 1.
    for (int item = 1; item <= 4; ++item) {
      auto r = p.run(kNoCard + times(item - 1, terminal_key::Down) + leave + "z");
      EXPECT_EQ(r.status, 255) << item;  // 'z' does nothing; then the keyboard ends
      EXPECT_EQ(r.lines, join({start_no_card(), menu(), menu()})) << item;
      EXPECT_EQ(r.text_at(7, 24, 2), "\xAF\xAF") << item;
      for (int row : {10, 12, 14, 16}) EXPECT_NE(r.text_at(row - 1, 24, 2), "\xAF\xAF") << item << " row " << row;
    }
  }
}

TEST(MainMenu, FirstKeyAfterASectionOnlyEndsTheWait) {
  Pack p;
  // Item 2, then Enter: it ends the wait and does not start item 1.
  auto r = p.run(kNoCard + terminal_key::Down + terminal_key::Enter + terminal_key::Enter);
  EXPECT_EQ(r.status, 255);
  EXPECT_EQ(r.lines, join({start_no_card(), menu(), {{kPackDir, "gifs.exe"}}, menu()}));
  // The interpreter's message stays until that key.
  auto shown = p.run(kNoCard + terminal_key::Down + terminal_key::Enter);
  EXPECT_EQ(shown.text_at(0, 0, 24), "Bad command or file name");
}

TEST(MainMenu, KeysThatMeanNothingDoNothing) {
  Pack p;
  // H without the prefix, letters, Right, Left, PgUp, F1: the marker stays.
  auto r = p.run(kNoCard + "Hq 5" + "\x1b[C\x1b[D\x1b[5~\x1bOP" + terminal_key::Enter);
  EXPECT_EQ(r.lines, join({start_no_card(), menu(), {{kPackDir, "cls"}, {kPackDir, "state.com"}}}));
}

TEST(MainMenu, MissingPackFilesShowTheInterpretersMessagesAndTheMenuWorks) {
  harness::Drive d;
  d.make_dir("DRAVPACK");
  harness::Drive::Options o;
  o.start_dir = "\\DRAVPACK";
  o.clock = kClockA.value;
  o.keys = kNoCard;
  auto r = d.run(harness::bin_path("dravpack"), o);
  EXPECT_EQ(r.text_at(0, 0, 14), "File not found");  // no banner
  expect_chunked(r, 27, 8, {"1. P", "ack ", "Sta", "tem", "ent"}, kClockA, "item 1");
  expect_chunked(r, 27, 16, {"5. ", "E", "x", "i", "t"}, kClockA, "item 5");

  o.keys = kNoCard + terminal_key::Down + terminal_key::Enter + "x" + terminal_key::Up + kLastEsc;
  auto road = d.run(harness::bin_path("dravpack"), o);
  EXPECT_EQ(road.status, 0);
  EXPECT_EQ(road.lines, join({start_no_card(), menu(), {{kPackDir, "gifs.exe"}}, menu(), shut_down_no_card()}));
  EXPECT_EQ(d.list("DRAVPACK"), std::vector<std::string>{});
}

TEST(MainMenu, WithoutAnInterpreterEveryLineSaysSoAndTheMenuWorks) {
  Pack p;
  auto r = p.run(kNoCard, kClockA, {{"COMSPEC", ""}});
  EXPECT_EQ(r.status, 255);
  EXPECT_EQ(r.text_at(0, 0, 29), "Could not execute COMMAND.COM");
  expect_chunked(r, 27, 12, {"3. M", "ODz", " an", "d S", "3Mz"}, kClockA, "item 3");

  auto road = p.run(kNoCard + terminal_key::Down + terminal_key::Down + terminal_key::Enter + "x" + terminal_key::Up + kLastEsc, kClockA, {{"COMSPEC", ""}});
  EXPECT_EQ(road.status, 0);
  EXPECT_TRUE(p.drive.exists("DRAVPACK/playmus.dvk"));  // nothing renamed
}

TEST(MainMenu, KeysTypedAheadReachTheChildTheyWereTypedFor) {
  Pack p;
  // The statement viewer is a program that reads three keys.
  fs::copy_file(KEY_CHILD, p.drive.host("DRAVPACK/state.use"), fs::copy_options::overwrite_existing);
  auto r = p.run(kNoCard + terminal_key::Enter + "a" + terminal_key::Up + "x" + terminal_key::Up + kLastEsc);
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(p.drive.read_file("DRAVPACK/childkeys.txt"), "97 0 72 ");
  EXPECT_EQ(r.lines, join({start_no_card(), menu(), {{kPackDir, "cls"}, {kPackDir, "state.com"}}, menu(),
                           shut_down_no_card()}));
}

// Two ways keys are lost today in the console's read-ahead (common/), not in
// the front end; enable these once it keeps them:
// - a program that reads keys ahead while it writes takes every byte the
//   keyboard holds into the 256-code type-ahead queue and drops the rest;
// - a lone Esc read ahead by a child stays in the child's decoder and is
//   lost when the child ends (here: the banner's "type" as the child).
TEST(MainMenu, ManyKeysTypedAheadAreNotLost) {
  Pack p;
  auto r = p.run(kNoCard + times(200, terminal_key::Esc + terminal_key::CtrlC) + terminal_key::Up + kLastEsc);
  EXPECT_EQ(r.status, 0);
  size_t menus = 0;
  for (const auto& l : r.lines) menus += l.line == "type pack.dvk";
  EXPECT_EQ(menus, 1u + 1u + 400u);  // start-up, first menu, one per leave key
}

TEST(MainMenu, EscReadAheadByAChildIsNotLost) {
  Pack p;
  std::string banner;
  for (int i = 0; i < 400000; ++i) banner += std::string(70, 'x') + "\r\n";  // typed for well over 50 ms
  p.drive.write_file("DRAVPACK/pack.dvk", banner);
  auto r = p.run(kNoCard + terminal_key::Up + terminal_key::Esc);
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.lines, join({start_no_card(), menu(), shut_down_no_card()}));
}

}  // namespace
}  // namespace frontend_test
