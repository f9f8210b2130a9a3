// The runner started from a shell in a real terminal (an 80x25 tmux pane):
// the child's screen stays as the child left it, the break key in the child
// ends it and the music, and the shell gets its terminal back.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>

#include "harness.h"

namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

using harness::shell_output;

std::string tmux(const std::string& args) {
  return shell_output("tmux -L intromod-test-" + std::to_string(::getpid()) + " " + args);
}

std::string wait_for(const std::string& text, std::chrono::milliseconds limit) {
  auto deadline = std::chrono::steady_clock::now() + limit;
  std::string screen;
  while (std::chrono::steady_clock::now() < deadline) {
    screen = tmux("capture-pane -p -t 0");
    if (screen.find(text) != std::string::npos) break;
    std::this_thread::sleep_for(50ms);
  }
  return screen;
}

TEST(IntromodInTmux, BreakKeyInTheChildEndsItTheMusicAndRestoresTheTerminal) {
  char pattern[] = "/tmp/intromod-tmux-XXXXXX";
  ASSERT_NE(::mkdtemp(pattern), nullptr);
  const std::string dir = pattern;
  fs::create_directory(dir + "/dravmodz");
  fs::copy_file(std::string(AUDIO_CORPUS_DIR) + "/ode2ptk.mod", dir + "/dravmodz/song.mod");
  fs::copy_file(TEST_CHILD, dir + "/drav.exe");
  ::chmod((dir + "/drav.exe").c_str(), 0755);

  tmux("new-session -d -x 80 -y 25 \"cd " + dir + " && CHILD_WAIT_KEY=1 PACK_AUDIO=wav:" + dir +
       "/music.wav DOS_DRIVE_C=" + dir + " " + harness::bin_path("intromod") +
       " drav.exe dravmodz\\\\\\\\song -q; echo runner-status-\\$?; stty -a | tr ' ;' '\\\\n\\\\n' | grep -x -- '-*icanon'; sleep 20\"");
  std::string screen = wait_for("The child drew this line.", 5s);
  EXPECT_NE(screen.find("The child drew this line."), std::string::npos) << screen;

  tmux("send-keys -t 0 C-\\\\");
  screen = wait_for("icanon", 5s);
  tmux("kill-server 2>/dev/null");
  EXPECT_NE(screen.find("runner-status-255"), std::string::npos) << screen;
  EXPECT_NE(screen.find("\nicanon"), std::string::npos) << screen;
  EXPECT_EQ(screen.find("-icanon"), std::string::npos) << screen;
  // The last screen stays readable on the shell's screen.
  EXPECT_NE(screen.find("The child drew this line."), std::string::npos) << screen;
  // The music ran and its file was closed.
  EXPECT_GT(fs::file_size(dir + "/music.wav"), 44u);
  EXPECT_EQ(fs::file_size(dir + "/child.log") > 0, true);
  fs::remove_all(dir);
}

}  // namespace
