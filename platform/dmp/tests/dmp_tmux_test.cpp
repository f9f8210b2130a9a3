// dmp in a real terminal: an 80x25 tmux pane, started from a shell. The
// title is shown, the time advances, the level bars move, Esc ends it and
// the terminal is as the shell had it.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>

#include "harness.h"
#include "wav_file.h"

namespace {

using namespace std::chrono_literals;

using harness::shell_output;

class TmuxPane {
 public:
  explicit TmuxPane(const std::string& command)
      : socket_("dmp-test-" + std::to_string(::getpid())) {
    shell_output(tmux("new-session -d -x 80 -y 25 \"" + command + "\""));
  }
  ~TmuxPane() { shell_output(tmux("kill-server") + " 2>/dev/null"); }
  std::string capture() { return shell_output(tmux("capture-pane -p -t 0")); }
  void keys(const std::string& k) { shell_output(tmux("send-keys -t 0 " + k)); }
  // Waits until the pane shows `text`; gives the last capture.
  std::string wait_for(const std::string& text, std::chrono::milliseconds limit) {
    auto deadline = std::chrono::steady_clock::now() + limit;
    std::string screen;
    while (std::chrono::steady_clock::now() < deadline) {
      screen = capture();
      if (screen.find(text) != std::string::npos) break;
      std::this_thread::sleep_for(50ms);
    }
    return screen;
  }

 private:
  std::string tmux(const std::string& args) { return "tmux -L " + socket_ + " " + args; }
  std::string socket_;
};

std::string line(const std::string& screen, int row) {
  std::size_t at = 0;
  for (int r = 0; r < row && at != std::string::npos; ++r) {
    at = screen.find('\n', at);
    if (at != std::string::npos) ++at;
  }
  if (at == std::string::npos) return {};
  return screen.substr(at, screen.find('\n', at) - at);
}

TEST(DmpInTmux, TitleTimeAndLevelsMoveThenEscEnds) {
  audio_test::TempDir dir;
  std::filesystem::copy_file(audio_test::corpus_module("ode2ptk.mod"), dir.file("ode.mod"));
  TmuxPane pane("cd " + dir.path() + " && PACK_AUDIO=none " + harness::bin_path("dmp") +
                " -l ode; echo dmp-status-\\$?; stty -a | tr ' ;' '\\n\\n' | grep -x -- '-*icanon'; sleep 20");

  std::string first = pane.wait_for("Time     00:01", 5s);
  ASSERT_NE(first.find("Time     00:01"), std::string::npos) << first;
  EXPECT_NE(line(first, 1).find("Title    Ode to Protracker"), std::string::npos) << line(first, 1);
  EXPECT_NE(line(first, 0).find("dmp"), std::string::npos);

  // The level bars of the four channels change from one look to the next.
  bool moved = false;
  std::string levels = line(first, 6) + line(first, 7) + line(first, 8) + line(first, 9);
  for (int i = 0; i < 20 && !moved; ++i) {
    std::this_thread::sleep_for(100ms);
    std::string now = pane.capture();
    moved = levels != line(now, 6) + line(now, 7) + line(now, 8) + line(now, 9);
  }
  EXPECT_TRUE(moved);
  std::string later = pane.wait_for("Time     00:02", 3s);
  EXPECT_NE(later.find("Time     00:02"), std::string::npos) << later;

  pane.keys("Escape");
  std::string after = pane.wait_for("icanon", 5s);
  EXPECT_NE(after.find("dmp-status-0"), std::string::npos) << after;
  // Canonical input is back on: the shell's terminal was restored.
  EXPECT_NE(after.find("\nicanon"), std::string::npos) << after;
  EXPECT_EQ(after.find("-icanon"), std::string::npos) << after;
}

}  // namespace
