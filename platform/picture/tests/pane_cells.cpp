#include "pane_cells.h"

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <thread>

namespace cells_test {
namespace {

std::string quote(const std::string& s) {
  std::string out = "'";
  for (char c : s) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return out + "'";
}

std::string run(const std::string& cmd) {
  std::string out;
  if (FILE* p = popen(cmd.c_str(), "r")) {
    char buf[65536];
    std::size_t n;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
    pclose(p);
  }
  return out;
}

}  // namespace

PicturePane::PicturePane(const std::string& command, const std::string& cwd) {
  static int counter = 0;
  socket_ = "/tmp/pack-picture-tmux-" + std::to_string(getpid()) + "-" + std::to_string(counter++);
  run("tmux -S " + quote(socket_) + " -f /dev/null new-session -d -x 80 -y 25 -c " + quote(cwd) + " " +
      quote(command) + " 2>&1");
  tmux("set -g status off");
  tmux("set -g remain-on-exit on");
}

PicturePane::~PicturePane() {
  tmux("kill-server");
  unlink(socket_.c_str());
}

std::string PicturePane::tmux(const std::string& args) const {
  return run("tmux -S " + quote(socket_) + " " + args + " 2>/dev/null");
}

void PicturePane::send_keys(const std::string& keys) { tmux("send-keys " + keys); }

std::string PicturePane::text() const { return tmux("capture-pane -p"); }

Grid PicturePane::cells() const {
  Grid g(25, 80);
  feed(g, tmux("capture-pane -p -e -N"), true);
  return g;
}

bool PicturePane::wait_for(const std::string& want, int timeout_ms) const {
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
  while (std::chrono::steady_clock::now() < end) {
    if (text().find(want) != std::string::npos) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return false;
}

}  // namespace cells_test
