// The console in a real terminal (a tmux pane of 80x25): what a user sees
// after "type", and the terminal given back on every way out.
#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>
#include <vector>

#include "common/screen/cp437.h"
#include "common/screen/sauce.h"
#include "harness.h"
#include "tmux.h"

namespace fs = std::filesystem;

namespace {

std::string rtrim(std::string s) {
  while (!s.empty() && (s.back() == ' ' || s.back() == '\n')) s.pop_back();
  return s;
}

std::string env_prefix(const harness::Drive& d) {
  return "COLORTERM=truecolor DOS_DRIVE_C='" + d.root() + "' COMSPEC='" + harness::bin_path("doscmd") + "' ";
}

// The corpus, and the pictures made here that rely on the wrap at once
// after column 80 (the terminal's own wrap must never add to it).
TEST(ConsoleInTerminal, TypeShowsWhatTheScreenModelHolds) {
  std::vector<fs::path> pictures;
  for (const fs::path& dir : {fs::path(harness::corpus_path("ans")), fs::path(PACK_WRAP_ART_DIR)})
    for (const auto& e : fs::directory_iterator(dir))
      if (e.path().extension() != ".py" && e.path().extension() != ".md") pictures.push_back(e.path());
  for (const auto& path : pictures) {
    harness::Drive d;
    fs::copy_file(path, d.host("pic.ans"));
    // The model's view of the same run, through the harness.
    auto model = d.run(harness::bin_path("kit_probe"), {.keys = "x"}, {"commands-wait", "cls", "type pic.ans"});
    harness::TmuxPane pane(env_prefix(d) + "'" + harness::bin_path("kit_probe") + "' commands-wait cls 'type pic.ans'",
                           d.root());
    auto shown = pane.settled_rows();
    for (int row = 0; row < 25; ++row) EXPECT_EQ(shown[row], rtrim(model.row_text(row))) << path << " row " << row;
    pane.send_keys("x", true);
  }
}

TEST(ConsoleInTerminal, ExactVgaColoursReachTheTerminal) {
  harness::Drive d;
  d.write_file("c.ans", "\x1b[1;31mR\x1b[0;44;33mY\x1b[0m");
  harness::TmuxPane pane(env_prefix(d) + "'" + harness::bin_path("kit_probe") + "' commands-wait cls 'type c.ans'",
                         d.root());
  ASSERT_TRUE(pane.wait_for("RY"));
  std::string esc = pane.capture_with_escapes();
  EXPECT_NE(esc.find("38;2;255;85;85"), std::string::npos) << esc;   // bright red, not bold
  EXPECT_NE(esc.find("48;2;0;0;170"), std::string::npos) << esc;     // VGA blue background
  EXPECT_NE(esc.find("38;2;170;85;0"), std::string::npos) << esc;    // brown, as VGA shows yellow without bold
  pane.send_keys("x", true);
}

std::string sauce_with_flags(unsigned char flags) { return "\x1a" + sauce::ansi_record(flags); }

TEST(ConsoleInTerminal, IceColoursFromSauceShowBrightBackgrounds) {
  for (bool ice : {false, true}) {
    harness::Drive d;
    d.write_file("i.ans", "\x1b[5;41;37mB\x1b[0m" + sauce_with_flags(ice ? 1 : 0));
    harness::TmuxPane pane(env_prefix(d) + "'" + harness::bin_path("kit_probe") + "' commands-wait cls 'type i.ans'",
                           d.root());
    ASSERT_TRUE(pane.wait_for("B"));
    std::string esc = pane.capture_with_escapes();
    if (ice) EXPECT_NE(esc.find("48;2;255;85;85"), std::string::npos) << esc;
    else EXPECT_NE(esc.find("48;2;170;0;0"), std::string::npos) << esc;
    pane.send_keys("x", true);
  }
}

struct Ending {
  const char* name;
  const char* signal;  // nullptr: the break key
  int status;
};

TEST(ConsoleInTerminal, TerminalComesBackOnEveryWayOut) {
  const Ending endings[] = {{"break key", nullptr, 255}, {"SIGTERM", "TERM", 128 + 15}, {"SIGHUP", "HUP", 128 + 1}};
  for (const auto& end : endings) {
    harness::Drive d;
    std::string tag = "tag" + std::to_string(getpid()) + end.name[3];
    std::string script = "stty -g > before; " + env_prefix(d) + "'" + harness::bin_path("kit_probe") + "' menu " + tag +
                         "; echo \"status=$?\"; stty -g > after; echo done; exec sleep 60";
    harness::TmuxPane pane(script, d.root());
    // The menu's marker shows on the alternate screen.
    ASSERT_TRUE(pane.wait_for("\xc2\xbb\xc2\xbb")) << end.name;
    EXPECT_EQ(pane.format("#{alternate_on}"), "1") << end.name;
    if (end.signal) {
      std::string cmd = std::string("pkill -") + end.signal + " -f 'kit_probe menu [" + tag.substr(0, 1) + "]" + tag.substr(1) + "'";
      ASSERT_EQ(std::system(cmd.c_str()), 0) << end.name;
    } else {
      pane.send_keys("C-\\");
    }
    ASSERT_TRUE(pane.wait_for("done")) << end.name << "\n" << pane.capture();
    EXPECT_NE(pane.capture().find("status=" + std::to_string(end.status)), std::string::npos) << end.name << pane.capture();
    EXPECT_EQ(pane.format("#{alternate_on}"), "0") << end.name;
    std::ifstream b(d.host("before")), a(d.host("after"));
    std::string before, after;
    std::getline(b, before);
    std::getline(a, after);
    EXPECT_FALSE(before.empty());
    EXPECT_EQ(before, after) << end.name;
  }
}

TEST(ConsoleInTerminal, LastScreenStaysOnTheNormalScreen) {
  harness::Drive d;
  d.write_file("msg.txt", "To run type dravpack in C:\\DRAVPACK\r\n");
  harness::TmuxPane pane(env_prefix(d) + "'" + harness::bin_path("kit_probe") + "' commands cls 'type msg.txt'; echo ended; exec sleep 60",
                         d.root());
  ASSERT_TRUE(pane.wait_for("ended"));
  EXPECT_NE(pane.capture().find("To run type dravpack in C:\\DRAVPACK"), std::string::npos) << pane.capture();
}

}  // namespace
