// The whole demo pack as a new user meets it: ./run-demo.sh in an 80x25
// terminal on a fresh drive, the installer answered with its defaults, a
// sound card (played silently) on device 1, every item of the menu used
// end to end with the real programs, and Exit giving every shipped name
// back and the terminal restored.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "harness.h"
#include "tmux.h"

namespace fs = std::filesystem;

namespace {

using harness::shell_output;
std::string run(const std::string& cmd) { return shell_output(cmd); }

class Road {
 public:
  Road(harness::Drive& d) : drive_(d) {
    std::string script = "stty -g > '" + d.root() + "/../stty.before'; PACK_DEMO_PREBUILT=1 PACK_BUILD_DIR='" +
                         std::string(PACK_BUILD_DIR) + "' DOS_DRIVE_C='" + d.root() +
                         "' PACK_AUDIO=none COLORTERM=truecolor '" + std::string(PACK_SOURCE_DIR) +
                         "/run-demo.sh'; echo \"status=$?\"; stty -g > '" + d.root() +
                         "/../stty.after'; echo road-ended; exec sleep 120";
    pane_ = std::make_unique<harness::TmuxPane>(script, d.root());
  }
  harness::TmuxPane& pane() { return *pane_; }

  void wait(const std::string& text, int ms = 15000) {
    ASSERT_TRUE(pane_->wait_for(text, ms)) << "waiting for \"" << text << "\"\n" << pane_->capture();
  }
  void keys(const std::string& k) { pane_->send_keys(k); }
  // The next screen is up: `gone` no longer shows, and something else does
  // or (with `program`) a process whose command line matches it runs: an
  // animation may start with frames that show no text.
  void wait_drawn_over(const std::string& gone, const std::string& program = "", int ms = 15000) {
    ASSERT_TRUE(harness::wait_until([&] {
      const std::string shown = pane_->capture();
      if (shown.find(gone) != std::string::npos) return false;
      if (program.empty()) return shown.find_first_not_of(" \n") != std::string::npos;
      return !run("pgrep -f " + harness::shell_quote(program)).empty();
    }, ms)) << "waiting for a screen after \"" << gone << "\"" << (program.empty() ? "" : " from " + program) << "\n"
            << pane_->capture();
  }
  void type(const std::string& t) { pane_->send_keys(t, true); }

  // The front end is waiting at its own key read: it has no child running,
  // and it waits in poll() (the console's wait for a key), not between two
  // children.
  void front_end_idle(int ms = 20000) {
    std::string exe = drive_.root() + "/DRAVPACK/dravpack.exe";
    ASSERT_TRUE(harness::wait_until([&] {
      std::string pid = run("pgrep -f -x '" + exe + "' | head -n 1");
      while (!pid.empty() && (pid.back() == '\n')) pid.pop_back();
      if (pid.empty() || !run("pgrep -P " + pid).empty()) return false;
      return harness::read_file("/proc/" + pid + "/wchan").find("poll") != std::string::npos &&
             run("pgrep -P " + pid).empty();
    }, ms)) << "the front end did not come back\n" << pane_->capture();
  }

 private:
  harness::Drive& drive_;
  std::unique_ptr<harness::TmuxPane> pane_;
};

TEST(DemoRoad, InstallAndUseEveryItemThenExit) {
  harness::Drive d;
  Road road(d);

  // The installer, answered with the defaults.
  road.wait("Would you like to continue to DRAVSTALL the July 1994 Pack?", 30000);
  road.type("y");
  road.keys("Enter");
  road.wait("What is source drive");
  road.keys("Enter");
  road.wait("What is source directory");
  road.keys("Enter");
  road.wait("What is target drive");
  road.keys("Enter");
  road.wait("What is target directory");
  road.keys("Enter");
  road.wait("To run type dravpack in C:\\DRAVPACK", 30000);
  road.wait("Press any key to continue");
  road.keys("Space");

  // The front end: a sound card, device 1; the intro plays (a key ends it).
  road.wait("Do you have a sound card?");
  road.type("y");
  road.keys("Enter");
  road.wait("Which do you select?");
  road.type("1");
  road.keys("Enter");
  road.wait_drawn_over("Which do you select?", "vpreg.exe dravtro.mus /fli=dravtro.dvk");
  road.keys("Space");  // the intro ends at a key
  road.wait("1. Pack Statement", 30000);
  EXPECT_TRUE(d.exists("DRAVPACK/dravtro/vpreg.cfg"));
  EXPECT_TRUE(d.exists("DRAVPACK/dravtro/vpreg.exe"));
  EXPECT_FALSE(d.exists("DRAVPACK/dravtro/sb.cfg"));
  EXPECT_TRUE(d.exists("DRAVPACK/intromod.exe"));
  EXPECT_TRUE(d.exists("DRAVPACK/gifs.exe"));
  EXPECT_TRUE(d.exists("DRAVPACK/state.com"));

  // 1. The statement, under the music runner.
  road.keys("Enter");
  road.wait("Pack Statement");
  road.wait("Lines 1-");
  road.keys("PageDown");
  road.keys("Escape");
  road.front_end_idle();
  road.keys("Space");
  road.wait("5. Exit");

  // 2. The art browser: a picture, then the slideshow from page 8.
  road.keys("Down");
  road.keys("Enter");
  road.wait("More!");
  road.keys("Enter");  // the first picture of page 1
  road.wait("Press any key to continue");
  road.keys("Space");
  road.wait("More!");
  for (int page = 1; page < 8; ++page) {
    for (int i = 0; i < 3; ++i) road.keys("Down");
    road.keys("Enter");
    road.wait(page < 7 ? "More!" : "Gifs!");
  }
  for (int i = 0; i < 3; ++i) road.keys("Down");
  road.keys("Enter");
  road.wait("GIF Picture Viewer");
  road.keys("Enter");  // show the first picture, a key returns to the list
  road.wait_drawn_over("GIF Picture Viewer");
  road.keys("Space");
  road.wait("GIF Picture Viewer");
  road.keys("Escape");
  road.front_end_idle();
  road.keys("Space");
  road.wait("5. Exit");

  // 3. The jukebox: a runner song (page 1, item 1) and a player song (item 3).
  for (int i = 0; i < 2; ++i) road.keys("Down");
  road.keys("Enter");
  road.wait("Exit!");
  road.keys("Enter");
  road.wait("press any key to return");
  road.keys("Space");  // the now-playing screen waits for a key
  road.wait("Exit!");
  EXPECT_TRUE(d.exists("DRAVPACK/dravmodz/lowtide.dvk"));
  road.keys("Down");
  road.keys("Down");
  road.keys("Enter");
  road.wait("module player");
  road.wait("Playing");
  road.keys("Escape");  // the player stops
  road.wait("Exit!");
  road.keys("Up");
  road.keys("Enter");  // Exit! leaves the jukebox
  road.front_end_idle();
  road.keys("Space");
  road.wait("5. Exit");

  // 4. The application: a last name, Esc, Yes, the notice.
  for (int i = 0; i < 3; ++i) road.keys("Down");
  road.keys("Enter");
  road.wait("Press ESC to Exit");
  road.type("rivers");
  road.keys("Enter");
  road.type("jo");
  road.keys("Enter");
  road.keys("Escape");
  road.wait("Is above Information OK");
  road.keys("Enter");
  road.wait("RIVERS.DVK");
  road.keys("Enter");
  road.front_end_idle();
  road.keys("Space");
  road.wait("5. Exit");
  std::string saved = d.host("DRAVPACK/dravapp/RIVERS.DVK");
  ASSERT_TRUE(fs::exists(saved)) << saved;
  std::string read = run("/usr/bin/python3 -c \"import dbfread; r = list(dbfread.DBF('" + saved +
                         "')); print(len(r), r[0]['LNAME'], r[0]['FNAME'])\" 2>&1");
  EXPECT_EQ(read, "1 RIVERS JO\n");
  EXPECT_FALSE(d.exists("DRAVPACK/dravapp/drav.dbf"));
  EXPECT_TRUE(d.exists("DRAVPACK/dravapp/DRAV.DVK"));

  // 5. Exit: the outro (a key ends it), every shipped name back.
  road.keys("Up");
  road.keys("Enter");
  road.wait_drawn_over("5. Exit", "vpreg.exe dravtro.mus /fli=dravend.dvk");
  road.keys("Space");  // the outro ends at a key
  road.wait("road-ended", 30000);
  std::string screen = road.pane().capture();
  EXPECT_NE(screen.find("status=0"), std::string::npos) << screen;
  EXPECT_EQ(road.pane().format("#{alternate_on}"), "0");
  for (const char* f : {"DRAVPACK/playmus.dvk", "DRAVPACK/art.dvk", "DRAVPACK/state.use", "DRAVPACK/dravtro/dravtro.man",
                        "DRAVPACK/dravtro/sb.cfg", "DRAVPACK/dravapp/DRAV.DVK", "DRAVPACK/dravmodz/lowtide.dvk"})
    EXPECT_TRUE(d.exists(f)) << f;
  for (const char* f : {"DRAVPACK/intromod.exe", "DRAVPACK/gifs.exe", "DRAVPACK/state.com", "DRAVPACK/dravtro/vpreg.exe",
                        "DRAVPACK/dravtro/vpreg.cfg", "DRAVPACK/un.exe", "DRAVPACK/un.dvk"})
    EXPECT_FALSE(d.exists(f)) << f;
  std::ifstream b(d.root() + "/../stty.before"), a(d.root() + "/../stty.after");
  std::string before, after;
  std::getline(b, before);
  std::getline(a, after);
  EXPECT_EQ(before, after);
}

}  // namespace
