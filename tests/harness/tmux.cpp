// tmux driven through its command line; each pane has a server of its own
// (a socket under /tmp), so tests may run side by side.
#include "tmux.h"

#include <sstream>

#include "harness.h"

#include <unistd.h>

#include <array>
#include <chrono>
#include <cstdio>
#include <stdexcept>
#include <thread>

namespace harness {
namespace {

std::string quote(const std::string& s) { return shell_quote(s); }
std::string run(const std::string& cmd) { return shell_output(cmd); }

}  // namespace

TmuxPane::TmuxPane(const std::string& command, const std::string& cwd, int cols, int rows) : rows_(rows) {
  static int counter = 0;
  socket_ = "/tmp/pack-tmux-" + std::to_string(getpid()) + "-" + std::to_string(counter++);
  // remain-on-exit keeps the last screen readable after the command ends.
  std::string conf = socket_ + ".conf";
  if (FILE* f = std::fopen(conf.c_str(), "w")) {
    std::fputs("set -g remain-on-exit on\nset -g status off\nset -g default-terminal tmux-256color\n"
               "set -g escape-time 0\n", f);
    std::fclose(f);
  }
  std::string cmd = "tmux -S " + quote(socket_) + " -f " + quote(conf) + " new-session -d -x " + std::to_string(cols) +
                    " -y " + std::to_string(rows) + " -c " + quote(cwd) + " " + quote(command) + " 2>&1";
  run(cmd);
  unlink(conf.c_str());
  // Let the pane come up.
  for (int i = 0; i < 100 && !alive(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
}

TmuxPane::~TmuxPane() {
  run("tmux -S " + quote(socket_) + " kill-server 2>/dev/null");
  unlink(socket_.c_str());
}

std::string TmuxPane::tmux(const std::string& args) const {
  return run("tmux -S " + quote(socket_) + " " + args + " 2>/dev/null");
}

void TmuxPane::send_keys(const std::string& keys, bool literal) {
  tmux(std::string("send-keys ") + (literal ? "-l " : "") + quote(keys));
}

void TmuxPane::send(const std::vector<PaneKey>& keys) {
  if (keys.empty()) return;
  std::string args;
  for (const PaneKey& k : keys) {
    if (!args.empty()) args += " ';' ";
    if (k.kind == PaneKey::Kind::Name) {
      args += "send-keys " + quote(k.value);
    } else {
      args += "send-keys -H";
      char hex[4];
      for (unsigned char c : k.value) {
        std::snprintf(hex, sizeof hex, "%02x", c);
        args += std::string(" ") + hex;
      }
    }
  }
  tmux(args);
}

std::string TmuxPane::capture() const { return tmux("capture-pane -p"); }
std::string TmuxPane::capture_with_escapes() const { return tmux("capture-pane -p -e -N"); }
std::string TmuxPane::capture_with_escapes_trimmed() const { return tmux("capture-pane -p -e"); }

std::vector<std::string> TmuxPane::rows() const {
  std::vector<std::string> out;
  std::stringstream ss(capture());
  std::string line;
  while (std::getline(ss, line)) out.push_back(line);
  out.resize(static_cast<size_t>(rows_));
  return out;
}

std::vector<std::string> TmuxPane::settled_rows() const {
  std::string last, now;
  for (int i = 0; i < 100; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(60));
    now = capture();
    if (!now.empty() && now == last) break;
    last = now;
  }
  std::vector<std::string> rows;
  std::stringstream ss(now);
  std::string line;
  while (std::getline(ss, line)) {
    while (!line.empty() && line.back() == ' ') line.pop_back();
    rows.push_back(line);
  }
  rows.resize(25);
  return rows;
}

bool TmuxPane::wait_for(const std::string& text, int timeout_ms) const {
  auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
  while (std::chrono::steady_clock::now() < end) {
    if (capture().find(text) != std::string::npos) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return false;
}

void TmuxPane::copy_output_to(const std::string& path) { tmux("pipe-pane -o " + quote("cat >> " + quote(path))); }

bool wait_until_childless(const std::string& exe, int timeout_ms) {
  auto trimmed = [](std::string s) {
    while (!s.empty() && s.back() == '\n') s.pop_back();
    return s;
  };
  auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
  while (std::chrono::steady_clock::now() < end) {
    std::string pid = trimmed(run("pgrep -f -x " + quote(exe) + " | head -n 1"));
    if (!pid.empty() && run("pgrep -P " + pid).empty()) {
      // A child may be about to start: the same answer a moment later.
      std::this_thread::sleep_for(std::chrono::milliseconds(150));
      if (run("pgrep -P " + pid).empty()) return true;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return false;
}

std::string TmuxPane::format(const std::string& fmt) const {
  std::string v = tmux("display-message -p " + quote(fmt));
  while (!v.empty() && (v.back() == '\n' || v.back() == '\r')) v.pop_back();
  return v;
}

bool TmuxPane::waits_for_input() const {
  std::string pid = format("#{pane_pid}");
  if (pid.empty()) return false;
  const std::string shell = pid;
  for (;;) {
    std::string child = shell_output("pgrep -n -P " + pid);
    while (!child.empty() && child.back() == '\n') child.pop_back();
    if (child.empty()) break;
    pid = child;
  }
  return pid != shell && read_file("/proc/" + pid + "/wchan").find("poll") != std::string::npos;
}

int TmuxPane::cursor_row() const {
  std::string v = format("#{cursor_y}");
  return v.empty() ? -1 : std::stoi(v);
}

int TmuxPane::cursor_col() const {
  std::string v = format("#{cursor_x}");
  return v.empty() ? -1 : std::stoi(v);
}

std::string capture_row(const std::string& capture, int row) {
  std::size_t at = 0;
  for (int r = 0; r < row && at != std::string::npos; ++r) {
    at = capture.find('\n', at);
    if (at != std::string::npos) ++at;
  }
  if (at == std::string::npos) return {};
  return capture.substr(at, capture.find('\n', at) - at);
}

bool TmuxPane::alive() const { return !tmux("list-panes").empty(); }

void TmuxPane::resize(int cols, int rows) {
  rows_ = rows;
  tmux("resize-window -x " + std::to_string(cols) + " -y " + std::to_string(rows));
}

void TmuxPane::close() { tmux("kill-pane"); }

}  // namespace harness
