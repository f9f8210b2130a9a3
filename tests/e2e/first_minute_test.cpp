// What a new user meets in the first minutes, in a real terminal: the
// progress line of ./run-demo.sh while it builds.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "harness.h"
#include "tmux.h"

namespace fs = std::filesystem;

namespace {

// A stand-in for cmake on the PATH: configuring says nothing, building
// writes the log as cmake's build does, a percentage only once the test
// lets it (the file "go" appears) and ends when the file "end" holds its
// exit status.
const char kFakeCmake[] = R"sh(#!/bin/sh
dir=$(dirname "$0")
case "$1" in
  -S) echo "-- Configuring done"; exit 0 ;;
esac
echo "Consolidate compiler generated dependencies of target doscmd"
while [ ! -e "$dir/go" ]; do sleep 0.05; done
echo "[ 42%] Building CXX object platform/doscmd/CMakeFiles/doscmd.dir/main.cpp.o"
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
  ASSERT_TRUE(pane->wait_for("s, 42%", 5000)) << pane->capture();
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

}  // namespace
