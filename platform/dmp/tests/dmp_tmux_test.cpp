// dmp in a real terminal: an 80x25 tmux pane, started from a shell. The
// title is shown, the time advances, the level bars move, Esc ends it and
// the terminal is as the shell had it.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <set>
#include <string>
#include <thread>

#include "harness.h"
#include "test_module.h"
#include "tmux.h"
#include "wav_file.h"

namespace {

using namespace std::chrono_literals;

// Waits until the pane shows `text`; gives the last capture.
std::string shown_when(const harness::TmuxPane& pane, const std::string& text, std::chrono::milliseconds limit) {
  pane.wait_for(text, static_cast<int>(limit.count()));
  return pane.capture();
}

TEST(DmpInTmux, TitleTimeAndLevelsMoveThenEscEnds) {
  audio_test::TempDir dir;
  std::filesystem::copy_file(audio_test::corpus_module("ode2ptk.mod"), dir.file("ode.mod"));
  harness::TmuxPane pane("cd " + dir.path() + " && PACK_AUDIO=none " + harness::bin_path("dmp") +
                " -l ode; echo dmp-status-$?; stty -a | tr ' ;' '\\n\\n' | grep -x -- '-*icanon'; sleep 20");

  std::string first = shown_when(pane, "Time     00:01", 5s);
  ASSERT_NE(first.find("Time     00:01"), std::string::npos) << first;
  EXPECT_NE(harness::capture_row(first, 1).find("Title    Ode to Protracker"), std::string::npos) << harness::capture_row(first, 1);
  EXPECT_NE(harness::capture_row(first, 0).find("dmp"), std::string::npos);

  // The level bars of the four channels change from one look to the next.
  auto levels_of = [](const std::string& screen) {
    return harness::capture_row(screen, 6) + harness::capture_row(screen, 7) + harness::capture_row(screen, 8) +
           harness::capture_row(screen, 9);
  };
  const std::string levels = levels_of(first);
  EXPECT_TRUE(harness::wait_until([&] { return levels_of(pane.capture()) != levels; }, 3000)) << levels;
  std::string later = shown_when(pane, "Time     00:02", 3s);
  EXPECT_NE(later.find("Time     00:02"), std::string::npos) << later;

  pane.send_keys("Escape");
  std::string after = shown_when(pane, "icanon", 5s);
  EXPECT_NE(after.find("dmp-status-0"), std::string::npos) << after;
  // Canonical input is back on: the shell's terminal was restored.
  EXPECT_NE(after.find("\nicanon"), std::string::npos) << after;
  EXPECT_EQ(after.find("-icanon"), std::string::npos) << after;
}

}  // namespace

namespace {

// The level cells of the first four channels' bars (rows 6-9).
int lit_level_cells(const std::string& screen) {
  int lit = 0;
  for (int row = 6; row <= 9; ++row) {
    const std::string text = harness::capture_row(screen, row);
    for (std::size_t at = text.find("\u2588"); at != std::string::npos; at = text.find("\u2588", at + 1)) ++lit;
  }
  return lit;
}

// The views while the music plays: the pattern's rows advance with the
// play position, the message shows, the levels move and fall to nothing
// when the notes are cut.
TEST(DmpInTmux, ViewsWhileMusicPlays) {
  audio_test::TempDir dir;
  dir.write("quiet.it", audio_test::write_it(audio_test::notes_then_silence_module()));
  harness::TmuxPane pane("PACK_AUDIO=none " + harness::bin_path("dmp") + " quiet.it", dir.path());
  ASSERT_TRUE(pane.wait_for("Quiet in the middle", 5000)) << pane.capture();

  // Pattern view: screen row 13 is the row playing, and it moves on.
  pane.send_keys("F2");
  ASSERT_TRUE(pane.wait_for("Channel 4", 2000)) << pane.capture();
  auto row_playing = [](const std::string& screen) {
    const std::string row = harness::capture_row(screen, 13);
    return row.size() >= 7 ? std::atoi(row.substr(4, 3).c_str()) : -1;
  };
  const std::string first = pane.capture();
  const int row_then = row_playing(first);
  std::string later;
  EXPECT_TRUE(harness::wait_until([&] { return row_playing(later = pane.capture()) > row_then; }, 3000))
      << first << later;
  // Cells as a tracker shows them: note, instrument, volume (notes every other row).
  EXPECT_NE((harness::capture_row(later, 12) + harness::capture_row(later, 13)).find(" 01v"), std::string::npos) << later;

  pane.send_keys("F3");
  EXPECT_TRUE(pane.wait_for("who listen", 2000)) << pane.capture();
  EXPECT_NE(pane.capture().find("Greetings to all"), std::string::npos);

  // Channel view: the levels change while the notes play, then the second
  // pattern is silent.
  pane.send_keys("F1");
  ASSERT_TRUE(pane.wait_for("Channels \u2500", 2000)) << pane.capture();
  std::set<std::string> level_pictures;
  std::string screen;
  harness::wait_until([&] {
    screen = pane.capture();
    if (harness::capture_row(screen, 3).find("Pattern 001") != std::string::npos) return true;
    if (lit_level_cells(screen) > 0) level_pictures.insert(harness::capture_row(screen, 6) + harness::capture_row(screen, 7) + harness::capture_row(screen, 8));
    return false;
  }, 8000);
  EXPECT_GE(level_pictures.size(), 3u);
  ASSERT_NE(harness::capture_row(screen, 3).find("Pattern 001"), std::string::npos) << screen;
  // The levels fall to nothing in the silent pattern.
  EXPECT_TRUE(harness::wait_until([&] { return lit_level_cells(screen = pane.capture()) == 0; }, 3000)) << screen;
  pane.send_keys("Escape");
}

}  // namespace
