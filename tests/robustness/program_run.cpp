// The shell line around the program:
//   stty -g > before; sh -c 'echo $$ > pid; cd DIR; exec env ... PROGRAM'
//   echo $? > status; stty -g > after; touch done; exec sleep
#include "program_run.h"

#include <dirent.h>
#include <signal.h>
#include <stdlib.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

namespace fs = std::filesystem;

namespace robust {
namespace {

// A file of one line the run writes, without its line end.
std::string slurp(const std::string& path) {
  std::string s = harness::read_file(path);
  while (!s.empty() && (s.back() == '\n' || s.back() == '\r')) s.pop_back();
  return s;
}

}  // namespace

std::string bin(const std::string& name) { return harness::bin_path(name); }

Launch in_pack(const PackDrive& d, const std::string& dos_dir, const std::string& program,
               std::vector<std::string> args) {
  return {d.host(dos_dir + "/" + program), std::move(args), d.host(dos_dir), {}, {}, {}};
}

Launch form(const PackDrive& d) {
  return {d.host("DRAVPACK/dravapp/DRAV.DVK"), {}, d.host("DRAVPACK/dravapp"), {}, {}, {}};
}

std::string cshow_program(const PackDrive& d) {
  std::string shipped = d.host("DRAVPACK/dravgif/cshow.exe");
  if (fs::exists(shipped)) return shipped;
  return fs::exists(bin("cshow")) ? bin("cshow") : std::string();
}

std::string read_application(const std::string& path) {
  return harness::shell_output("/usr/bin/python3 -c " +
               harness::shell_quote("import sys, dbfread\nt = list(dbfread.DBF(sys.argv[1]))\nprint(len(t), t[0]['LNAME'] if t else '')") +
               " " + harness::shell_quote(path) + " 2>&1");
}

ProgramRun::ProgramRun(const PackDrive& drive, const Launch& launch, int cols, int rows) : drive_root_(drive.root()) {
  char tmpl[] = "/tmp/pack-robust-run-XXXXXX";
  if (!mkdtemp(tmpl)) throw std::runtime_error("mkdtemp failed");
  base_ = tmpl;
  std::map<std::string, std::string> env = {{"COMSPEC", bin("doscmd")},
                                            {"DOS_DRIVE_C", drive.root()},
                                            {"PACK_AUDIO", "none"},
                                            {"COLORTERM", "truecolor"}};
  for (const auto& [k, v] : launch.env) env[k] = v;
  for (const auto& k : launch.unset) env.erase(k);
  std::string inner = "ulimit -c unlimited; echo $$ > \"$0/pid\"; cd \"$1\" || exit 127; shift; exec \"$@\"";
  // Keys a test sends after the program has ended reach the shell's
  // terminal: Ctrl-C or Ctrl-Z there must not end or stop the shell that
  // notes the terminal after the program.
  std::string line = "trap '' INT QUIT TSTP; stty -g > " + harness::shell_quote(file("before")) + "; stty -a > " + harness::shell_quote(file("before.a")) +
                     "; sh -c " + harness::shell_quote(inner) + " " + harness::shell_quote(base_) + " " + harness::shell_quote(launch.dir);
  if (!launch.user.empty())
    line += " setpriv --reuid=" + harness::shell_quote(launch.user) + " --regid=" + harness::shell_quote(launch.user) + " --clear-groups --";
  line += " env -u PACK_CONSOLE";
  for (const auto& k : launch.unset) line += " -u " + harness::shell_quote(k);
  for (const auto& [k, v] : env) line += " " + harness::shell_quote(k + "=" + v);
  line += " " + harness::shell_quote(launch.program);
  for (const auto& a : launch.args) line += " " + harness::shell_quote(a);
  line += "; s=$?; echo $s > " + harness::shell_quote(file("status")) + "; stty -g > " + harness::shell_quote(file("after")) + "; touch " +
          harness::shell_quote(file("done")) + "; echo robust-status=$s; exec sleep 600";
  pane_ = std::make_unique<harness::TmuxPane>(line, std::filesystem::current_path().string(), cols, rows);
}

ProgramRun::~ProgramRun() {
  // A program the test left running goes with the pane.
  int p = pid();
  pane_.reset();
  if (p > 0 && !ended()) kill(p, SIGKILL);
  // And whatever it started that outlived it (a test has reported that);
  // a drive has one run at a time.
  for (int left : leftover_processes()) kill(left, SIGKILL);
  std::error_code ec;
  fs::remove_all(base_, ec);
}

std::string ProgramRun::file(const std::string& name) const { return base_ + "/" + name; }

bool ProgramRun::ended() const { return fs::exists(file("done")); }

bool ProgramRun::wait_ended(int timeout_ms) const {
  auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
  while (!ended()) {
    if (std::chrono::steady_clock::now() >= end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return true;
}

int ProgramRun::status() const {
  if (!ended()) return -1;
  std::string s = slurp(file("status"));
  return s.empty() ? -1 : std::stoi(s);
}

int ProgramRun::pid() const {
  std::string s = slurp(file("pid"));
  return s.empty() ? 0 : std::stoi(s);
}

bool ProgramRun::wait_started(int timeout_ms) const {
  auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
  while (pid() == 0) {
    if (std::chrono::steady_clock::now() >= end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return true;
}

bool ProgramRun::terminal_restored(std::string* why) const {
  std::string problems;
  // tmux reads the pane's output on its own time: once the shell's line
  // after the program shows, everything the program wrote has been read.
  if (!pane_->wait_for("robust-status=", 3000)) problems += " the shell's line after the program never showed;";
  std::string before = slurp(file("before")), after = slurp(file("after"));
  if (before.empty()) problems += " no stty -g from before the run;";
  if (before != after) problems += " stty -g differs: before " + before + ", after " + after + ";";
  if (pane_->format("#{alternate_on}") != "0") problems += " still on the alternate screen;";
  if (pane_->format("#{cursor_flag}") != "1") problems += " the cursor is hidden;";
  if (why) *why = problems;
  return problems.empty();
}

std::string ProgramRun::settings_before() const { return slurp(file("before.a")); }

std::string ProgramRun::settings_now() const {
  std::string s = harness::shell_output("stty -a < " + harness::shell_quote(pane_->format("#{pane_tty}")) + " 2>&1");
  while (!s.empty() && (s.back() == '\n' || s.back() == '\r')) s.pop_back();
  return s;
}

std::vector<int> ProgramRun::leftover_processes() const {
  std::vector<int> out;
  DIR* d = opendir("/proc");
  if (!d) return out;
  const int self = getpid();
  while (dirent* e = readdir(d)) {
    int p = std::atoi(e->d_name);
    if (p <= 0 || p == self) continue;
    char link[4096];
    std::string cwd_link = std::string("/proc/") + e->d_name + "/cwd";
    ssize_t n = readlink(cwd_link.c_str(), link, sizeof link - 1);
    if (n <= 0) continue;
    link[n] = '\0';
    std::string cwd = link;
    if (cwd == drive_root_ || cwd.rfind(drive_root_ + "/", 0) == 0) out.push_back(p);
  }
  closedir(d);
  return out;
}

std::string ProgramRun::leftover_description() const {
  std::string out;
  for (int p : leftover_processes()) {
    std::string cmd = slurp("/proc/" + std::to_string(p) + "/cmdline");
    for (char& c : cmd) if (c == '\0') c = ' ';
    out += "\n  " + std::to_string(p) + ": " + cmd;
  }
  return out;
}

}  // namespace robust
