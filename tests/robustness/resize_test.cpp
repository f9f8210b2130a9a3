// A terminal resized while a screen is shown: the window shrinks and grows
// back, and the program (or the child that has the console then) draws the
// screen again from the console segment, so the pane shows the same cells,
// characters and colours, as before. Each case is one screen of the pack.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <thread>

#include "leave.h"
#include "pack_drive.h"
#include "program_run.h"
#include "shown_cells.h"

namespace fs = std::filesystem;

namespace robust {
namespace {

struct Shown {
  const char* name;
  PackDrive::Layout layout;
  std::function<Launch(const PackDrive&)> launch;
  std::vector<std::pair<std::vector<Key>, const char*>> road;  // keys, then the text that shows the next step
};

const Shown kScreens[] = {
    {"main menu", {}, [](const PackDrive& d) { return in_pack(d, "DRAVPACK", "dravpack.exe"); },
     {{{}, "Do you have a sound card?"}, {{bytes("n"), name("Enter")}, "5. Exit"}, {{name("Down")}, nullptr}}},
    {"art page shown by the browser under the front end", {},
     [](const PackDrive& d) { return in_pack(d, "DRAVPACK", "dravpack.exe"); },
     {{{}, "Do you have a sound card?"},
      {{bytes("n"), name("Enter")}, "5. Exit"},
      {{name("Down"), name("Enter")}, "More!"}}},
    {"art page", {}, [](const PackDrive& d) { return in_pack(d, "DRAVPACK", "art.dvk"); }, {{{}, "More!"}}},
    {"form page with entries", {}, [](const PackDrive& d) { return in_pack(d, "DRAVPACK/dravapp", "DRAV.DVK"); },
     {{{}, "Press ESC to Exit"}, {{bytes("RIVERS"), name("Enter"), bytes("ANNA")}, "ANNA"}}},
    {"confirmation box over a form page", {},
     [](const PackDrive& d) { return in_pack(d, "DRAVPACK/dravapp", "DRAV.DVK"); },
     {{{}, "Press ESC to Exit"}, {{bytes("RIVERS"), name("Escape")}, "Is above Information OK"}}},
    {"installer's question", {.installed = false, .distribution = true},
     [](const PackDrive& d) { return in_pack(d, "ZIP", "dravstall"); }, {{{}, "Would you like to continue"}}},
    {"module player, paused", {},
     [](const PackDrive& d) { return in_pack(d, "DRAVPACK/dravmodz", "dmp.exe", {"-l", "orbital"}); },
     {{{}, "Esc Spc"}, {{bytes(" ")}, "Paused"}}},
    {"statement viewer under the front end", {},
     [](const PackDrive& d) { return in_pack(d, "DRAVPACK", "dravpack.exe"); },
     {{{}, "Do you have a sound card?"}, {{bytes("n"), name("Enter")}, "5. Exit"}, {{name("Enter")}, "Esc"}}},
    {"GIF viewer's list", {}, [](const PackDrive& d) { return in_pack(d, "DRAVPACK/dravgif", "cshow.exe"); },
     {{{}, "fire.gif"}}},
    {"GIF viewer's picture", {}, [](const PackDrive& d) { return in_pack(d, "DRAVPACK/dravgif", "cshow.exe"); },
     {{{}, "fire.gif"}, {{name("Enter")}, ""}}},
    {"interpreter's prompt after dir", {}, [](const PackDrive& d) { return Launch{bin("doscmd"), {}, d.pack_dir(), {}, {}, {}}; },
     {{{}, ">"}, {{bytes("dir"), name("Enter")}, "file(s)"}}},
};

class Resized : public ::testing::TestWithParam<size_t> {};

TEST_P(Resized, TheSameScreenComesBack) {
  const Shown& s = kScreens[GetParam()];
  PackDrive drive(s.layout);
  Launch launch = s.launch(drive);
  if (!fs::exists(launch.program)) GTEST_SKIP() << launch.program << " is not in this build's pack";
  launch.env["PACK_CLOCK"] = "10:00:00.00";
  ProgramRun run(drive, launch);
  for (const auto& [keys, shows] : s.road) {
    run.pane().send(keys);
    if (shows && *shows) {
      ASSERT_TRUE(run.pane().wait_for(shows)) << "waiting for " << shows << "\n" << run.pane().capture();
    }
  }
  settled_screen(run.pane());
  const std::string before = run.pane().capture_with_escapes_trimmed();

  for (auto [cols, rows] : {std::pair{60, 20}, std::pair{100, 30}, std::pair{20, 5}}) {
    SCOPED_TRACE("resized to " + std::to_string(cols) + "x" + std::to_string(rows) + " and back");
    run.pane().resize(cols, rows);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    ASSERT_FALSE(run.ended()) << "ended on the resize, status " << run.status() << "\n" << run.pane().capture();
    run.pane().resize(80, 25);
    std::string differences = "(not looked at)";
    for (int i = 0; i < 40 && !differences.empty(); ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
      differences = shown_differences(before, run.pane().capture_with_escapes_trimmed());
    }
    EXPECT_EQ(differences, "") << "shown after the resize:\n" << run.pane().capture();
  }
  LeaveReport out = leave(run);
  EXPECT_TRUE(out.ended) << out.trail << "\n" << out.last_screen;
  std::string why;
  EXPECT_TRUE(run.terminal_restored(&why)) << why;
}

INSTANTIATE_TEST_SUITE_P(Screens, Resized, ::testing::Range<size_t>(0, std::size(kScreens)),
                         [](const ::testing::TestParamInfo<size_t>& param) {
                           std::string n = kScreens[param.param].name;
                           for (char& ch : n) if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
                           return n;
                         });

}  // namespace
}  // namespace robust
