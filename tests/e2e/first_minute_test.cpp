// What a new user meets in the first minutes, in a real terminal: the
// progress line of ./run-demo.sh while it builds, and the demo in a pane
// without a sound device, which says so once and rings no bell.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "harness.h"
#include "tmux.h"

namespace fs = std::filesystem;

namespace {

// A stand-in for cmake on the PATH: configuring says nothing, building
// writes the log as cmake's build does, percentages (of two targets) only
// once the test lets it (the file "go" appears) and ends when the file
// "end" holds its exit status.
const char kFakeCmake[] = R"sh(#!/bin/sh
dir=$(dirname "$0")
case "$1" in
  -S) echo "-- Configuring done"; exit 0 ;;
esac
echo "Consolidate compiler generated dependencies of target doscmd"
while [ ! -e "$dir/go" ]; do sleep 0.05; done
echo "[ 42%] Building CXX object platform/doscmd/CMakeFiles/doscmd.dir/main.cpp.o"
echo "[  7%] Building CXX object common/CMakeFiles/pack_common.dir/screen/screen.cpp.o"
while [ ! -s "$dir/end" ]; do sleep 0.05; done
exit "$(cat "$dir/end")"
)sh";

class RunDemoBuild : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directories(fake_);
    std::ofstream(fake_ + "/cmake") << kFakeCmake;
    fs::permissions(fake_ + "/cmake", fs::perms::owner_all);
  }
  // build_demo of run-demo.sh in a pane, with the fake cmake.
  std::unique_ptr<harness::TmuxPane> start() {
    std::string command = "PATH='" + fake_ + "':\"$PATH\" bash -c '. \"$1\"; build_demo \"$2\"; echo built=$?' bash '" +
                          std::string(PACK_SOURCE_DIR) + "/run-demo.sh' '" + drive_.root() + "/build'";
    return std::make_unique<harness::TmuxPane>(command + "; echo ended; exec sleep 60", drive_.root());
  }
  void let(const std::string& file, const std::string& text = "") { std::ofstream(fake_ + "/" + file) << text; }

  harness::Drive drive_;
  std::string fake_ = drive_.root() + "/../fakebin";
};

TEST_F(RunDemoBuild, ProgressShowsBeforeTheFirstPercentageAndFollowsTheLog) {
  auto pane = start();
  // Before the log holds any percentage: the line and a clock that runs.
  ASSERT_TRUE(pane->wait_for("Building the pack (about a minute the first time)", 5000)) << pane->capture();
  ASSERT_TRUE(pane->wait_for(" 2s", 6000)) << "the progress line stopped\n" << pane->capture();
  EXPECT_EQ(pane->capture().find('%'), std::string::npos) << pane->capture();
  let("go");
  // The highest percentage so far: another target's count may be lower.
  ASSERT_TRUE(pane->wait_for("s, 42%", 5000)) << pane->capture();
  EXPECT_EQ(pane->capture().find("7%"), std::string::npos) << pane->capture();
  let("end", "0");
  ASSERT_TRUE(pane->wait_for("built=0", 5000)) << pane->capture();
  // The line is taken away once the build is done.
  EXPECT_EQ(pane->capture().find("Building the pack"), std::string::npos) << pane->capture();
}

TEST_F(RunDemoBuild, AFailedBuildNamesItsLog) {
  auto pane = start();
  ASSERT_TRUE(pane->wait_for("Building the pack", 5000)) << pane->capture();
  let("go");
  let("end", "2");
  ASSERT_TRUE(pane->wait_for("ended", 5000)) << pane->capture();
  std::string screen = pane->capture();
  EXPECT_NE(screen.find("The build failed; what the compiler said is in "), std::string::npos) << screen;
  EXPECT_EQ(screen.find("built="), std::string::npos) << "the build's failure ends the script\n" << screen;
  EXPECT_EQ(screen.find("Building the pack"), std::string::npos) << screen;
}

// The demo as run-demo.sh starts it, with SDL's dummy driver for the
// sound device (it plays nothing): the installer, a sound card on device
// 1, then the menus, the art browser's pages and a picture with stars, the
// jukebox's two ways of playing, the statement, and Exit with the outro.
class SilentDemo {
 public:
  SilentDemo() {
    std::string script = "PACK_DEMO_PREBUILT=1 PACK_BUILD_DIR='" + std::string(PACK_BUILD_DIR) + "' DOS_DRIVE_C='" +
                         drive_.root() + "' SDL_AUDIODRIVER=dummy env -u PACK_AUDIO '" +
                         std::string(PACK_SOURCE_DIR) + "/run-demo.sh'; echo \"status=$?\"; exec sleep 120";
    pane_ = std::make_unique<harness::TmuxPane>(script, drive_.root());
    pane_->copy_output_to(output_);
  }
  harness::TmuxPane& pane() { return *pane_; }
  void wait(const std::string& text, int ms = 15000) {
    ASSERT_TRUE(pane_->wait_for(text, ms)) << "waiting for \"" << text << "\"\n" << pane_->capture();
  }
  void keys(const std::string& k) { pane_->send_keys(k); }
  void type(const std::string& t) { pane_->send_keys(t, true); }
  // A section has ended and the front end waits for the key that brings
  // its menu back.
  void back_to_menu() {
    front_end_waits();
    keys("Space");
    wait("5. Exit");
  }
  void front_end_waits() {
    ASSERT_TRUE(harness::wait_until_childless(drive_.root() + "/DRAVPACK/dravpack.exe")) << pane_->capture();
  }
  // What the terminal was sent.
  std::string output() const {
    std::ifstream in(output_, std::ios::binary);
    std::stringstream all;
    all << in.rdbuf();
    return all.str();
  }

 private:
  harness::Drive drive_;
  std::string output_ = drive_.root() + "/../terminal.out";
  std::unique_ptr<harness::TmuxPane> pane_;
};

std::size_t count(const std::string& haystack, const std::string& needle) {
  std::size_t n = 0;
  for (std::size_t at = haystack.find(needle); at != std::string::npos; at = haystack.find(needle, at + 1)) ++n;
  return n;
}

TEST(FirstMinute, WithoutASoundDeviceOneWholeNoteAndNoBell) {
  const std::string note = "No sound device (SDL's dummy driver); playing silently";
  SilentDemo demo;
  demo.wait("Would you like to continue to DRAVSTALL the July 1994 Pack?", 30000);
  demo.type("y");
  demo.keys("Enter");
  for (const char* question : {"What is source drive", "What is source directory", "What is target drive",
                               "What is target directory"}) {
    demo.wait(question);
    demo.keys("Enter");
  }
  demo.wait("Press any key to continue", 30000);
  demo.keys("Space");

  // The note comes with the device question's answer, whole on one row
  // below the menu, before the intro plays.
  demo.wait("Do you have a sound card?");
  demo.type("y");
  demo.keys("Enter");
  demo.wait("Which do you select?");
  demo.type("1");
  demo.keys("Enter");
  demo.wait(note);
  std::string screen = demo.pane().capture();
  EXPECT_NE(screen.find("Which do you select? 1"), std::string::npos) << screen;
  EXPECT_EQ(harness::capture_row(screen, 22), "    " + note) << screen;
  demo.keys("Space");  // read: the intro goes on
  demo.wait("1. Pack Statement", 30000);

  // The art browser: page 1, the starry picture, Esc shows it again.
  demo.keys("Down");
  demo.keys("Enter");
  demo.wait("More!");
  demo.keys("Down");
  demo.keys("Enter");
  demo.wait("Press any key to continue");
  demo.keys("Space");
  demo.wait("More!");
  demo.keys("Escape");
  demo.wait("Press any key to continue");
  demo.keys("Space");
  demo.wait("More!");
  demo.keys("Up");
  demo.keys("Enter");  // Exit!
  demo.back_to_menu();

  // The jukebox: a runner song under the music runner, a player song.
  demo.keys("Down");
  demo.keys("Down");
  demo.keys("Enter");
  demo.wait("Exit!");
  demo.keys("Enter");
  demo.wait("press any key to return");
  demo.keys("Space");
  demo.wait("Exit!");
  demo.keys("Down");
  demo.keys("Down");
  demo.keys("Enter");
  demo.wait("module player");
  demo.wait("Out none");
  EXPECT_EQ(demo.pane().capture().find("No sound"), std::string::npos) << demo.pane().capture();
  demo.keys("Escape");
  demo.wait("Exit!");
  demo.keys("Up");
  demo.keys("Enter");
  demo.back_to_menu();

  // The statement under the music runner.
  demo.keys("Enter");
  demo.wait("Lines 1-");
  demo.keys("Escape");
  demo.back_to_menu();

  // Exit: the outro, and the shell again.
  demo.keys("Up");
  demo.keys("Enter");
  demo.front_end_waits();
  demo.keys("Space");
  demo.wait("status=0", 30000);

  EXPECT_EQ(count(demo.output(), "No sound device"), 1u) << "the note is given once in the run";
  EXPECT_EQ(demo.pane().format("#{window_bell_flag}"), "0") << "something rang the bell";
}

}  // namespace
