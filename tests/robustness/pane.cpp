// tmux through its command line; one server a pane (a socket under /tmp).
#include "pane.h"

#include <unistd.h>

#include <array>
#include <chrono>
#include <cstdio>
#include <sstream>
#include <thread>

namespace robust {

std::string quote(const std::string& text) {
  std::string out = "'";
  for (char c : text) {
    if (c == '\'') out += "'\\''";
    else out += c;
  }
  return out + "'";
}

std::string shell(const std::string& command) {
  std::string out;
  if (FILE* p = popen(command.c_str(), "r")) {
    std::array<char, 4096> buf;
    size_t n;
    while ((n = fread(buf.data(), 1, buf.size(), p)) > 0) out.append(buf.data(), n);
    pclose(p);
  }
  return out;
}

Pane::Pane(const std::string& command, int cols, int rows) : rows_(rows) {
  static int counter = 0;
  socket_ = "/tmp/pack-robust-" + std::to_string(getpid()) + "-" + std::to_string(counter++);
  std::string conf = socket_ + ".conf";
  if (FILE* f = std::fopen(conf.c_str(), "w")) {
    std::fputs("set -g remain-on-exit on\nset -g status off\nset -g default-terminal tmux-256color\n"
               "set -g escape-time 0\n", f);
    std::fclose(f);
  }
  shell("tmux -S " + quote(socket_) + " -f " + quote(conf) + " new-session -d -x " + std::to_string(cols) + " -y " +
        std::to_string(rows) + " " + quote(command) + " 2>&1");
  unlink(conf.c_str());
}

Pane::~Pane() {
  tmux("kill-server");
  unlink(socket_.c_str());
}

std::string Pane::tmux(const std::string& args) const {
  return shell("tmux -S " + quote(socket_) + " " + args + " 2>/dev/null");
}

void Pane::send(const std::vector<Key>& keys) {
  if (keys.empty()) return;
  std::string args;
  for (const Key& k : keys) {
    if (!args.empty()) args += " ';' ";
    if (k.kind == Key::Kind::Name) {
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

std::string Pane::screen() const { return tmux("capture-pane -p"); }
std::string Pane::screen_with_colours() const { return tmux("capture-pane -p -e"); }

std::vector<std::string> Pane::rows() const {
  std::vector<std::string> out;
  std::stringstream ss(screen());
  std::string line;
  while (std::getline(ss, line)) out.push_back(line);
  out.resize(static_cast<size_t>(rows_));
  return out;
}

std::string Pane::format(const std::string& fmt) const {
  std::string v = tmux("display-message -p " + quote(fmt));
  while (!v.empty() && (v.back() == '\n' || v.back() == '\r')) v.pop_back();
  return v;
}

int Pane::cursor_row() const {
  std::string v = format("#{cursor_y}");
  return v.empty() ? -1 : std::stoi(v);
}

bool Pane::wait_for(const std::string& text, int timeout_ms) const {
  auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
  for (;;) {
    if (screen().find(text) != std::string::npos) return true;
    if (std::chrono::steady_clock::now() >= end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(25));
  }
}

void Pane::resize(int cols, int rows) {
  rows_ = rows;
  tmux("resize-window -x " + std::to_string(cols) + " -y " + std::to_string(rows));
}

void Pane::close() { tmux("kill-pane"); }

std::vector<std::string> glyphs(const std::string& row) {
  std::vector<std::string> out;
  for (size_t i = 0; i < row.size();) {
    unsigned char c = static_cast<unsigned char>(row[i]);
    size_t len = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1;
    out.push_back(row.substr(i, len));
    i += len;
  }
  return out;
}

}  // namespace robust
