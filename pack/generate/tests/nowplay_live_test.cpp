// The now-playing screen under the music runner, in a tmux pane: the title
// the runner publishes, the elapsed time and the order going on, lights that move with
// the music and are gone in its silent stretch; a key ends it and the
// runner.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <set>
#include <string>
#include <thread>

#include "harness.h"
#include "now_playing.h"
#include "test_module.h"
#include "tmux.h"
#include "wav_file.h"

namespace {

using namespace std::chrono_literals;

// The equaliser's rows (screen rows 11 to 16, 1-based) and its lit cells.
std::string lights(const std::string& screen) {
  std::string all;
  for (int row = 10; row <= 15; ++row) all += harness::capture_row(screen, row) + "\n";
  return all;
}
int lit_cells(const std::string& screen) {
  const std::string rows = lights(screen);
  int n = 0;
  for (std::size_t at = rows.find("\u25a0"); at != std::string::npos; at = rows.find("\u25a0", at + 1)) ++n;
  return n;
}

TEST(NowPlayingLive, LightsMoveWithTheMusicAndGoInSilence) {
  audio_test::TempDir dir;
  dir.write("song.it", audio_test::write_it(audio_test::notes_then_silence_module()));
  std::filesystem::copy_file(NOWPLAY_PATH, dir.file("song.exe"));
  harness::TmuxPane pane("PACK_AUDIO=none " + harness::bin_path("intromod") +
                             " song.exe song -q; echo runner-status-$?; sleep 10",
                         dir.path());
  ASSERT_TRUE(pane.wait_for("Quiet in the middle", 5000)) << pane.capture();

  // While the notes play: several pictures of lights.
  std::set<std::string> pictures;
  std::string screen;
  const auto start = std::chrono::steady_clock::now();
  while (std::chrono::steady_clock::now() - start < 2500ms) {
    screen = pane.capture();
    if (lit_cells(screen) > 0) pictures.insert(lights(screen));
    std::this_thread::sleep_for(100ms);
  }
  EXPECT_GE(pictures.size(), 3u) << screen;
  EXPECT_NE(harness::capture_row(screen, 7).find("00:0"), std::string::npos) << harness::capture_row(screen, 7);
  EXPECT_EQ(harness::capture_row(screen, 7).find("--:--"), std::string::npos);
  // The subsong and order, on the same row (the first pattern lasts 3.84 s).
  EXPECT_NE(harness::capture_row(screen, 7).find("song 1 of 1  order 000/002"), std::string::npos)
      << harness::capture_row(screen, 7);

  // The silent stretch begins at 3.36 s of music: no light then, and the
  // time has gone on.
  ASSERT_TRUE(pane.wait_for("00:04", 4000)) << pane.capture();
  screen = pane.capture();
  EXPECT_EQ(lit_cells(screen), 0) << screen;
  EXPECT_NE(harness::capture_row(screen, 7).find("order 001/002"), std::string::npos) << harness::capture_row(screen, 7);

  pane.send_keys("x", true);
  EXPECT_TRUE(pane.wait_for("runner-status-0", 3000)) << pane.capture();
}

}  // namespace
