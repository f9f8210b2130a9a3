// Program-test harness (see harness.h). The harness creates the console
// segment itself, so the program under test attaches to it as to a parent
// pack program, and the screen can be read after the program has ended.
#include "harness.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <strings.h>
#include <sys/mman.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <thread>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "common/screen/cp437.h"
#include "common/segment/segment.h"

namespace fs = std::filesystem;

namespace harness {
namespace {

std::string to_host_rel(const std::string& dos_path) {
  std::string p = dos_path;
  for (char& c : p) if (c == '\\') c = '/';
  while (!p.empty() && p[0] == '/') p.erase(0, 1);
  return p;
}

// Host path below root for a DOS-style relative path, matching existing
// components without regard to case.
std::string resolve_below(const std::string& root, const std::string& dos_path) {
  std::string host = root;
  std::stringstream ss(to_host_rel(dos_path));
  std::string part;
  while (std::getline(ss, part, '/')) {
    if (part.empty()) continue;
    std::string match = part;
    if (fs::is_directory(host)) {
      for (const auto& e : fs::directory_iterator(host)) {
        std::string n = e.path().filename().string();
        if (n == part) { match = n; break; }
        if (n.size() == part.size() && strncasecmp(n.c_str(), part.c_str(), n.size()) == 0) match = n;
      }
    }
    host += "/" + match;
  }
  return host;
}

}  // namespace

std::string Result::row_text(int row) const {
  std::string out;
  for (int c = 0; c < screen::kCols; ++c) out += cp437::glyph(screen.cells[row][c].ch);
  return out;
}

std::string Result::text_at(int row, int col, int length) const {
  std::string out;
  for (int c = col; c < col + length && c < screen::kCols; ++c) out += static_cast<char>(screen.cells[row][c].ch);
  return out;
}

std::vector<std::string> Result::line_texts() const {
  std::vector<std::string> out;
  for (const auto& l : lines) out.push_back(l.line);
  return out;
}

Drive::Drive() {
  char tmpl[] = "/tmp/pack-test-XXXXXX";
  if (!mkdtemp(tmpl)) throw std::runtime_error("mkdtemp failed");
  base_ = tmpl;
  root_ = base_ + "/c";
  fs::create_directory(root_);
}

Drive::~Drive() {
  std::error_code ec;
  fs::remove_all(base_, ec);
}

std::string Drive::host(const std::string& dos_path) const { return resolve_below(root_, dos_path); }

void Drive::write_file(const std::string& dos_path, const std::string& content) const {
  std::string h = host(dos_path);
  fs::create_directories(fs::path(h).parent_path());
  std::ofstream(h, std::ios::binary) << content;
}

std::string Drive::read_file(const std::string& dos_path) const { return harness::read_file(host(dos_path)); }
bool Drive::exists(const std::string& dos_path) const { return fs::exists(host(dos_path)); }
void Drive::make_dir(const std::string& dos_path) const { fs::create_directories(host(dos_path)); }

std::vector<std::string> Drive::list(const std::string& dos_path) const {
  std::vector<std::string> out;
  for (const auto& e : fs::directory_iterator(host(dos_path))) out.push_back(e.path().filename().string());
  std::sort(out.begin(), out.end());
  return out;
}

Result Drive::run(const std::string& program, const Options& o, const std::vector<std::string>& args) const {
  Result result;
  std::string seg_path = base_ + "/console";
  std::string log_path = base_ + "/commands.log";
  std::string out_path = base_ + "/terminal.out";
  std::string err_path = base_ + "/stderr.out";
  std::string comspec = base_ + "/comspec.sh";
  fs::remove(log_path);

  segment::Segment* seg = segment::create_at(seg_path.c_str());
  if (!seg) throw std::runtime_error("cannot create console segment");
  seg->drive = 'C';
  std::string start = o.start_dir.empty() ? "\\" : o.start_dir;
  if (start[0] != '\\') start = "\\" + start;
  std::string shown = start;
  for (char& c : shown) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  std::strncpy(seg->dirs['C' - 'A'], shown.c_str(), segment::kDirLength - 1);

  {
    // The logging interpreter: records the DOS directory and the line, then
    // hands the line to doscmd.
    std::ofstream s(comspec);
    s << "#!/bin/sh\n"
      << "# The DOS drive and directory: the longest drive root the directory is in.\n"
      << "here=$(pwd); drive=C; rest=$here; best=0\n"
      << "for l in A B C D E F G H I J K L M N O P Q R S T U V W X Y Z; do\n"
      << "  eval root=\\${DOS_DRIVE_$l:-}\n"
      << "  [ -n \"$root\" ] || continue\n"
      << "  root=${root%/}\n"
      << "  case $here/ in \"$root\"/*) if [ ${#root} -gt $best ]; then best=${#root}; drive=$l; rest=${here#\"$root\"}; fi;; esac\n"
      << "done\n"
      << "d=$(printf '%s' \"$rest\" | tr '/a-z' '\\\\A-Z')\n"
      << "[ -n \"$d\" ] || d='\\'\n"
      << "printf '%s:%s|%s\\n' \"$drive\" \"$d\" \"$2\" >> '" << log_path << "'\n"
      << "exec '" << bin_path("doscmd") << "' \"$@\"\n";
  }
  chmod(comspec.c_str(), 0755);

  std::string cwd = host(start);
  int keys[2];
  if (pipe(keys) != 0) throw std::runtime_error("pipe failed");
  pid_t pid = fork();
  if (pid == 0) {
    setpgid(0, 0);
    dup2(keys[0], 0);
    close(keys[0]);
    close(keys[1]);
    int out = open(out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    int err = open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    dup2(out, 1);
    dup2(err, 2);
    if (chdir(cwd.c_str()) != 0) _exit(126);
    setenv("PACK_CONSOLE", seg_path.c_str(), 1);
    setenv("DOS_DRIVE_C", root_.c_str(), 1);
    setenv("COMSPEC", o.log_commands ? comspec.c_str() : bin_path("doscmd").c_str(), 1);
    setenv("PACK_AUDIO", "none", 1);
    setenv("PACK_COLOURS", "24bit", 1);
    unsetenv("DOS_PATH");
    if (!o.clock.empty()) setenv("PACK_CLOCK", o.clock.c_str(), 1);
    else unsetenv("PACK_CLOCK");
    for (const auto& [k, v] : o.env) {
      if (v.empty()) unsetenv(k.c_str());
      else setenv(k.c_str(), v.c_str(), 1);
    }
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execv(program.c_str(), argv.data());
    _exit(127);
  }
  close(keys[0]);
  signal(SIGPIPE, SIG_IGN);
  // The keys go in all at once; the program reads them as it needs them.
  for (size_t done = 0; done < o.keys.size();) {
    ssize_t w = write(keys[1], o.keys.data() + done, o.keys.size() - done);
    if (w <= 0) break;
    done += static_cast<size_t>(w);
  }
  close(keys[1]);

  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(o.timeout_seconds);
  int status = 0;
  for (;;) {
    pid_t r = waitpid(pid, &status, WNOHANG);
    if (r == pid) break;
    if (std::chrono::steady_clock::now() > deadline) {
      kill(-pid, SIGKILL);
      waitpid(pid, &status, 0);
      result.timed_out = true;
      break;
    }
    usleep(2000);
  }
  result.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  std::memcpy(static_cast<void*>(&result.screen), &seg->model, sizeof(screen::Model));
  result.ice_colours = seg->ice_colours;
  munmap(seg, sizeof(segment::Segment));
  fs::remove(seg_path);

  std::stringstream log(harness::read_file(log_path));
  std::string line;
  while (std::getline(log, line)) {
    auto bar = line.find('|');
    if (bar == std::string::npos) continue;
    result.lines.push_back({line.substr(0, bar), line.substr(bar + 1)});
  }
  result.terminal = harness::read_file(out_path);
  result.errors = harness::read_file(err_path);
  return result;
}

bool wait_until(const std::function<bool()>& done, int timeout_ms) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
  while (!done()) {
    if (std::chrono::steady_clock::now() >= end) return done();
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return true;
}

std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

std::string shell_output(const std::string& command) {
  std::string out;
  if (FILE* p = popen(command.c_str(), "r")) {
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
    pclose(p);
  }
  return out;
}

std::string shell_quote(const std::string& text) {
  std::string out = "'";
  for (char c : text) {
    if (c == '\'') out += "'\\''";
    else out += c;
  }
  return out + "'";
}

std::string bin_path(const std::string& name) { return std::string(PACK_BIN_DIR) + "/" + name; }

std::string corpus_path(const std::string& rel) {
  if (const char* env = std::getenv("PACK_CORPUS")) return std::string(env) + "/" + rel;
  return std::string(PACK_CORPUS_DIR) + "/" + rel;
}

}  // namespace harness
