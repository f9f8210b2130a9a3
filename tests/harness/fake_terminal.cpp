// The played terminal: queries are found in the program's output in the
// order sent and answered in that order, after the profile's delay.
#include "fake_terminal.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace harness {
namespace {

long now_ms() {
  struct timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return t.tv_sec * 1000L + t.tv_nsec / 1000000L;
}

void write_all(int fd, const std::string& s) {
  std::size_t done = 0;
  while (done < s.size()) {
    ssize_t w = ::write(fd, s.data() + done, s.size() - done);
    if (w < 0 && errno == EINTR) continue;
    if (w <= 0) return;
    done += static_cast<std::size_t>(w);
  }
}

}  // namespace

std::string user_palette_entry(int n) {
  char b[32];
  std::snprintf(b, sizeof b, "rgb:%02x%02x/%02x%02x/%02x%02x", 0x10 + n, 0x10 + n, 0x30, 0x30, 0x80 + n, 0x80 + n);
  return b;
}

FakeTerminal::FakeTerminal(const TerminalProfile& profile, const std::vector<std::string>& argv,
                           const std::map<std::string, std::string>& env, bool input_tty, bool output_tty,
                           int cols, int rows)
    : profile_(profile) {
  struct winsize ws {};
  ws.ws_col = static_cast<unsigned short>(cols);
  ws.ws_row = static_cast<unsigned short>(rows);
  ws.ws_xpixel = profile.xpixel;
  ws.ws_ypixel = profile.ypixel;
  int slave = -1;
  if (openpty(&master_, &slave, nullptr, nullptr, &ws) != 0) return;
  int out_pipe[2] = {-1, -1};
  if (!output_tty && pipe(out_pipe) != 0) return;
  std::map<std::string, std::string> vars = {{"TERM", "xterm-256color"}};
  for (const char* keep : {"PATH", "HOME", "USER", "LANG"})
    if (const char* v = std::getenv(keep)) vars[keep] = v;
  for (const auto& [k, v] : env) {
    if (v.empty()) vars.erase(k);
    else vars[k] = v;
  }
  std::vector<std::string> strings;
  for (const auto& [k, v] : vars) strings.push_back(k + "=" + v);
  pid_ = fork();
  if (pid_ == 0) {
    setsid();
    ioctl(slave, TIOCSCTTY, 0);
    int devnull = open("/dev/null", O_RDWR);
    dup2(input_tty ? slave : devnull, 0);
    dup2(output_tty ? slave : out_pipe[1], 1);
    dup2(slave, 2);
    for (int fd = 3; fd < 256; ++fd) close(fd);
    std::vector<char*> args, envp;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    for (std::string& s : strings) envp.push_back(s.data());
    envp.push_back(nullptr);
    execve(args[0], args.data(), envp.data());
    _exit(127);
  }
  close(slave);
  if (!output_tty) {
    close(out_pipe[1]);
    pipe_ = out_pipe[0];
  }
}

FakeTerminal::~FakeTerminal() {
  if (pid_ > 0 && !ended_) {
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
  }
  if (master_ >= 0) close(master_);
  if (pipe_ >= 0) close(pipe_);
}

void FakeTerminal::type(const std::string& bytes) { write_all(master_, bytes); }

void FakeTerminal::signal(int sig) {
  if (pid_ > 0 && !ended_) kill(pid_, sig);
}

void FakeTerminal::answer_new_queries() {
  const long due = now_ms() + profile_.delay_ms;
  for (;;) {
    std::size_t esc = output_.find('\x1b', scanned_);
    if (esc == std::string::npos) { scanned_ = output_.size(); return; }
    std::string_view rest(output_.data() + esc, output_.size() - esc);
    std::string reply;
    std::size_t length = 0;
    auto starts = [&](const char* q) { return rest.starts_with(q); };
    if (starts("\x1b_G")) {
      std::size_t end = rest.find("\x1b\\");
      if (end == std::string_view::npos) return;  // the rest comes later
      length = end + 2;
      if (profile_.kitty && rest.substr(0, length).find("a=q") != std::string_view::npos) reply = "\x1b_Gi=31;OK\x1b\\";
    } else if (starts("\x1b[>0q")) {
      length = 5;
      if (!profile_.version.empty()) reply = "\x1bP>|" + profile_.version + "\x1b\\";
    } else if (starts("\x1b[16t")) {
      length = 5;
      if (!profile_.cell.empty()) reply = "\x1b[" + profile_.cell + "t";
    } else if (starts("\x1b]4;")) {
      std::size_t end = rest.find("\x1b\\");
      if (end == std::string_view::npos) return;
      length = end + 2;
      std::string body(rest.substr(4, end - 4));  // "n;?" or "n;rgb:..."
      if (profile_.palette && body.size() > 2 && body.ends_with(";?")) {
        int n = std::atoi(body.c_str());
        reply = "\x1b]4;" + std::to_string(n) + ";" + user_palette_entry(n) + "\x1b\\";
      }
    } else if (starts("\x1b]11;?\x1b\\")) {
      length = 7;
      if (!profile_.background.empty()) reply = "\x1b]11;" + profile_.background + "\x1b\\";
    } else if (starts("\x1bP$qm\x1b\\")) {
      // The SGR in force: the 24-bit background set just before, or nothing.
      length = 7;
      if (profile_.truecolour) {
        std::size_t set = output_.rfind("48;2;", esc);
        std::size_t end = set == std::string::npos ? set : output_.find('m', set);
        if (end != std::string::npos && end < esc) reply = "\x1bP1$r0;" + output_.substr(set, end - set) + "m\x1b\\";
      }
    } else if (starts("\x1b[6n")) {
      length = 4;
      // Where the cursor went: after the last CUP, one character, two cells when wide.
      std::size_t cup = output_.rfind('H', esc);
      std::size_t open = output_.rfind("\x1b[", cup);
      int row = 1, col = 1;
      if (cup != std::string::npos && open != std::string::npos) std::sscanf(output_.c_str() + open, "\x1b[%d;%dH", &row, &col);
      if (profile_.cursor_report)
        reply = "\x1b[" + std::to_string(row) + ";" + std::to_string(col + (profile_.wide ? 2 : 1)) + "R";
    } else if (starts("\x1b[c")) {
      length = 3;
      if (!profile_.attributes.empty()) reply = "\x1b[" + profile_.attributes + "c";
    } else {
      length = 1;
    }
    const bool splittable = reply.size() > 4 && (reply[1] == 'P' || reply[1] == ']' || reply[1] == '_' || reply[2] == '?');
    if (!reply.empty() && profile_.split_ms > 0 && splittable) {
      replies_.push_back({due, reply.substr(0, reply.size() / 2)});
      replies_.push_back({due + profile_.split_ms, reply.substr(reply.size() / 2)});
    } else if (!reply.empty()) {
      replies_.push_back({due, reply});
    }
    scanned_ = esc + length;
  }
}

void FakeTerminal::pump(int timeout_ms) {
  const long until = now_ms() + timeout_ms;
  for (;;) {
    long now = now_ms();
    // In order, as a terminal's answers come: what follows a held-back part waits behind it.
    while (!replies_.empty() && replies_.front().due_ms <= now) {
      write_all(master_, replies_.front().bytes);
      replies_.erase(replies_.begin());
    }
    long wait = until - now;
    if (!replies_.empty()) wait = std::min(wait, replies_.front().due_ms - now);
    if (wait < 0) wait = 0;
    struct pollfd p[2] = {{master_, POLLIN, 0}, {pipe_, POLLIN, 0}};
    int n = poll(p, pipe_ >= 0 ? 2 : 1, static_cast<int>(wait));
    bool got = false;
    for (int i = 0; i < 2 && n > 0; ++i) {
      if (p[i].fd < 0 || !(p[i].revents & (POLLIN | POLLHUP))) continue;
      char buf[65536];
      ssize_t r = ::read(p[i].fd, buf, sizeof buf);
      if (r > 0) { output_.append(buf, static_cast<std::size_t>(r)); got = true; }
      // Nothing holds the terminal's side any more: the master reads EIO.
      if (r < 0 && errno == EIO && p[i].fd == master_) hung_up_ = true;
    }
    if (got) answer_new_queries();
    if (!ended_ && pid_ > 0) {
      int status;
      if (waitpid(pid_, &status, WNOHANG) == pid_) { ended_ = true; status_ = status; }
    }
    if (ended_ && !got) return;
    // Once the program has ended, what it left in the terminal is read
    // whole (for a second more at most), however short the time given.
    if (now_ms() >= until + (ended_ ? 1000 : 0)) return;
  }
}

bool FakeTerminal::wait_for(const std::string& text, int timeout_ms, std::size_t from) {
  const long until = now_ms() + timeout_ms;
  while (output_.find(text, from) == std::string::npos) {
    if (now_ms() >= until || ended_) return output_.find(text, from) != std::string::npos;
    pump(20);
  }
  return true;
}

void FakeTerminal::run_for(int ms) { pump(ms); }

int FakeTerminal::wait_exit(int timeout_ms) {
  const long until = now_ms() + timeout_ms;
  while (!ended_ && now_ms() < until) pump(20);
  if (!ended_) return -1;
  pump(0);  // what is left in the pipe
  return WIFEXITED(status_) ? WEXITSTATUS(status_) : 128 + WTERMSIG(status_);
}

bool FakeTerminal::wait_hangup(int timeout_ms) {
  const long until = now_ms() + timeout_ms;
  while (!hung_up_ && now_ms() < until) pump(20);
  return hung_up_;
}

std::vector<pid_t> FakeTerminal::children(const std::string& name) const {
  std::vector<pid_t> found;
  std::error_code ec;
  for (const auto& e : std::filesystem::directory_iterator("/proc", ec)) {
    const std::string pid = e.path().filename().string();
    if (pid.find_first_not_of("0123456789") != std::string::npos) continue;
    std::ifstream in(e.path() / "stat");
    std::string stat((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // pid (comm) state ppid ...: the name may hold spaces and parentheses.
    const std::size_t open = stat.find('('), close = stat.rfind(')');
    if (open == std::string::npos || close == std::string::npos) continue;
    int parent = -1;
    char state = 0;
    if (std::sscanf(stat.c_str() + close + 1, " %c %d", &state, &parent) != 2) continue;
    if (parent == pid_ && stat.compare(open + 1, close - open - 1, name) == 0 && state != 'Z')
      found.push_back(static_cast<pid_t>(std::stol(pid)));
  }
  return found;
}

int FakeTerminal::count(const std::string& query) const {
  int n = 0;
  for (std::size_t at = output_.find(query); at != std::string::npos; at = output_.find(query, at + 1)) ++n;
  return n;
}

std::vector<std::string> FakeTerminal::last_screen() const {
  std::size_t at = output_.rfind("\x1b[?1049l");
  std::vector<std::string> rows;
  if (at == std::string::npos) return rows;
  // A row as text: glyphs (UTF-8 kept as bytes, one byte a column for
  // ASCII), blanks erased (CSI n X) and stepped over (CSI n C); trailing
  // blanks cut.
  std::string line;
  std::size_t col = 0;
  auto put = [&](std::size_t n, char c) {
    if (line.size() < col + n) line.resize(col + n, ' ');
    for (std::size_t k = 0; k < n; ++k) line[col + k] = c;
  };
  auto end_row = [&] {
    while (!line.empty() && line.back() == ' ') line.pop_back();
    rows.push_back(line);
    line.clear();
    col = 0;
  };
  for (std::size_t i = at + 8; i < output_.size(); ++i) {
    char c = output_[i];
    if (c == '\x1b') {
      if (i + 1 < output_.size() && output_[i + 1] == '[') {
        i += 2;
        std::size_t n = 0;
        bool have = false;
        while (i < output_.size() && !(output_[i] >= 0x40 && output_[i] <= 0x7E)) {
          if (output_[i] >= '0' && output_[i] <= '9') { n = n * 10 + static_cast<std::size_t>(output_[i] - '0'); have = true; }
          ++i;
        }
        if (!have) n = 1;
        if (i < output_.size() && output_[i] == 'X') put(n, ' ');
        if (i < output_.size() && output_[i] == 'C') col += n;
      } else if (i + 1 < output_.size() && output_[i + 1] == ']') {
        std::size_t end = output_.find("\x1b\\", i);
        i = end == std::string::npos ? output_.size() : end + 1;
      }
      continue;
    }
    if (c == '\r') { col = 0; continue; }
    if (c == '\n') { end_row(); continue; }
    put(1, c);
    ++col;
  }
  if (!line.empty()) end_row();
  return rows;
}

}  // namespace harness
