// The break key and SIGTERM at random moments of each program: after a
// seeded number of random keys and a seeded pause, the program is stopped.
// The break key ends the program that reads the keyboard at that moment (a
// child first, then its parent at the next press) with status 255; at the
// interpreter's prompt it ends nothing. SIGTERM ends the program it is sent
// to, and every program it started, with 128 + 15. Either way the terminal
// comes back as the shell had it, nothing keeps running, and the drive
// holds only what the program's roads and the documented leftovers of a
// stopped run (the runnable names, the form's working copy, the unpacker's
// copy) account for.
//
// ROBUST_STOP_SEEDS=N runs seeds 1..N for every program (default 1).
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <random>
#include <thread>

#include "key_stream.h"
#include "leave.h"
#include "pack_drive.h"
#include "program_run.h"

namespace fs = std::filesystem;

namespace robust {
namespace {

struct Target {
  const char* name;
  PackDrive::Layout layout;
  std::function<Launch(const PackDrive&)> launch;
  bool break_ends_it;  // the interpreter's prompt is not ended by the break key
};

const Target kTargets[] = {
    {"dravpack", {}, [](const PackDrive& d) { return in_pack(d, "DRAVPACK", "dravpack.exe"); }, true},
    {"gifs", {}, [](const PackDrive& d) { return in_pack(d, "DRAVPACK", "art.dvk"); }, true},
    {"drav", {}, [](const PackDrive& d) { return in_pack(d, "DRAVPACK/dravapp", "DRAV.DVK"); }, true},
    {"dravstall", {.installed = false, .distribution = true},
     [](const PackDrive& d) { return in_pack(d, "ZIP", "dravstall"); }, true},
    {"cshow", {}, [](const PackDrive& d) { return Launch{cshow_program(d), {}, d.host("DRAVPACK/dravgif"), {}, {}, {}}; }, true},
    {"dmp", {}, [](const PackDrive& d) { return in_pack(d, "DRAVPACK/dravmodz", "dmp.exe", {"-l", "orbital"}); }, true},
    {"doscmd prompt", {}, [](const PackDrive& d) { return Launch{bin("doscmd"), {}, d.pack_dir(), {}, {}, {}}; }, false},
};

// What a stopped run may leave besides renames: a saved application, an
// installation's whole files and directories, the form's working copy and
// the unpacker's copy.
bool stopped_run_leftover(const PackDrive& d, const std::string& path, char kind) {
  if (kind != 'a') return false;
  const std::string name = upper(last_component(path));
  if (name == "DRAV.DBF" || name == "UN.DVK" || name == "UN.EXE") return true;
  if (fs::is_directory(d.root() + "/" + path)) return true;
  if (upper(fs::path(path).parent_path().string()) == "DRAVPACK/DRAVAPP" && is_application_file(d.root() + "/" + path))
    return true;
  return installed_file(d, path);
}

int env_number(const char* name, int fallback) {
  const char* v = std::getenv(name);
  return v && *v ? std::atoi(v) : fallback;
}

enum class Stop { BreakKey, Term };

class StoppedAtRandom : public ::testing::TestWithParam<std::tuple<size_t, Stop>> {};

TEST_P(StoppedAtRandom, TerminalBackNothingRunningNothingLost) {
  const Target& t = kTargets[std::get<0>(GetParam())];
  const Stop stop = std::get<1>(GetParam());
  const int seeds = env_number("ROBUST_STOP_SEEDS", 1);
  const uint32_t first = static_cast<uint32_t>(env_number("ROBUST_STOP_FIRST_SEED", 1)) + 100000u +
                         1000u * static_cast<uint32_t>(std::get<0>(GetParam())) + (stop == Stop::Term ? 500u : 0u);
  for (uint32_t seed = first; seed < first + static_cast<uint32_t>(seeds); ++seed) {
    SCOPED_TRACE(std::string(t.name) + ", seed " + std::to_string(seed));
    PackDrive drive(t.layout);
    Launch launch = t.launch(drive);
    if (launch.program.empty()) GTEST_SKIP() << t.name << " is not in this build";
    const Snapshot before = snapshot(drive.root());
    std::mt19937 rng(seed);
    const std::vector<Key> keys = random_keys(seed, static_cast<int>(rng() % 90), KeyMix{});

    std::unique_ptr<ProgramRun> run;
    size_t at = 0;
    // A program the keys end (even during the pause before the stop) is
    // started again for the rest of them.
    for (int attempt = 0; attempt < 20; ++attempt) {
      run.reset();  // the last round's pane goes first: one run on a drive at a time
      run = std::make_unique<ProgramRun>(drive, launch);
      ASSERT_TRUE(run->wait_started()) << run->pane().capture();
      std::this_thread::sleep_for(std::chrono::milliseconds(200));
      while (at < keys.size() && !run->ended()) {
        size_t burst = 1 + rng() % 6;
        std::vector<Key> part(keys.begin() + static_cast<long>(at),
                              keys.begin() + static_cast<long>(std::min(keys.size(), at + burst)));
        run->pane().send(part);
        at += part.size();
        std::this_thread::sleep_for(std::chrono::milliseconds(rng() % 60));
      }
      if (!run->ended()) std::this_thread::sleep_for(std::chrono::milliseconds(rng() % 700));  // the moment
      if (!run->ended()) break;
      run->wait_ended(1000);
      EXPECT_EQ(run->status(), 0) << "ended by the keys " << describe(keys);
    }
    ASSERT_FALSE(run->ended()) << "the keys end " << t.name << " every time";
    const std::string moment = "after " + describe(keys) + " and a pause, screen:\n" + run->pane().capture();

    if (stop == Stop::Term) {
      if (kill(run->pid(), SIGTERM) != 0) {
        // It ended by the last keys just now: an ordinary end then.
        ASSERT_TRUE(run->wait_ended(2000)) << moment;
        EXPECT_EQ(run->status(), 0) << moment;
      } else {
        ASSERT_TRUE(run->wait_ended(5000)) << t.name << " did not end on SIGTERM " << moment;
        EXPECT_EQ(run->status(), 128 + SIGTERM) << moment;
      }
    } else {
      // Each press ends the program reading the keys then, down to the one started.
      for (int press = 0; press < (t.break_ends_it ? 8 : 2) && !run->ended(); ++press) {
        run->pane().press("C-\\");
        run->wait_ended(700);
      }
      if (t.break_ends_it) {
        ASSERT_TRUE(run->ended()) << t.name << " did not end on the break key " << moment;
        EXPECT_EQ(run->status(), 255) << moment;
      } else {
        ASSERT_FALSE(run->ended()) << "the break key ended the prompt " << moment;
        LeaveReport out = leave(*run);
        ASSERT_TRUE(out.ended) << out.trail << "\n" << out.last_screen;
        EXPECT_EQ(run->status(), 0);
      }
    }
    std::string why;
    EXPECT_TRUE(run->terminal_restored(&why)) << why << "\n" << moment;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_TRUE(run->leftover_processes().empty()) << "still running:" << run->leftover_description() << "\n" << moment;
    const Snapshot after = snapshot(drive.root());
    Changes left = unexplained(without_renames(compare(before, after), before, after),
                               [&](const std::string& p, char k) { return stopped_run_leftover(drive, p, k); });
    EXPECT_TRUE(left.empty()) << "files not accounted for (a core file is a crash):" << left.describe() << "\n" << moment;
  }
}

// The fault the random moments found first: the front end ended by SIGTERM
// while the form ran gave the terminal back and left the interpreter, the
// music runner and the form running on it.
TEST(Stopped, SigtermToTheFrontEndWhileTheFormRunsEndsTheFormToo) {
  PackDrive drive;
  ProgramRun run(drive, {drive.host("DRAVPACK/dravpack.exe"), {}, drive.pack_dir(), {}, {}, {}});
  ASSERT_TRUE(run.pane().wait_for("Do you have a sound card?")) << run.pane().capture();
  run.pane().send({{Key::Kind::Bytes, "y1"}, {Key::Kind::Name, "Enter"}});  // so the form runs under the music runner
  for (int i = 0; i < 20 && !run.pane().wait_for("5. Exit", 500); ++i) run.pane().type("x");  // a key ends the intro
  ASSERT_TRUE(run.pane().wait_for("5. Exit")) << run.pane().capture();
  run.pane().send({{Key::Kind::Name, "Up"}, {Key::Kind::Name, "Up"}, {Key::Kind::Name, "Enter"}});
  ASSERT_TRUE(run.pane().wait_for("Press ESC to Exit")) << run.pane().capture();
  ASSERT_EQ(kill(run.pid(), SIGTERM), 0);
  ASSERT_TRUE(run.wait_ended(5000));
  EXPECT_EQ(run.status(), 128 + SIGTERM);
  std::string why;
  EXPECT_TRUE(run.terminal_restored(&why)) << why;
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  EXPECT_TRUE(run.leftover_processes().empty()) << "still running:" << run.leftover_description();
}

// The terminal window closed while the form runs under the music runner
// under the front end: every program of the run goes.
TEST(Stopped, AClosedTerminalEndsEveryProgramOfTheRun) {
  PackDrive drive;
  ProgramRun run(drive, {drive.host("DRAVPACK/dravpack.exe"), {}, drive.pack_dir(), {}, {}, {}});
  ASSERT_TRUE(run.pane().wait_for("Do you have a sound card?")) << run.pane().capture();
  run.pane().send({{Key::Kind::Bytes, "y1"}, {Key::Kind::Name, "Enter"}});
  for (int i = 0; i < 20 && !run.pane().wait_for("5. Exit", 500); ++i) run.pane().type("x");
  run.pane().send({{Key::Kind::Name, "Up"}, {Key::Kind::Name, "Up"}, {Key::Kind::Name, "Enter"}});
  ASSERT_TRUE(run.pane().wait_for("Press ESC to Exit")) << run.pane().capture();
  ASSERT_FALSE(run.leftover_processes().empty());
  run.pane().close();
  std::vector<int> left;
  for (int i = 0; i < 50; ++i) {
    left = run.leftover_processes();
    if (left.empty()) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  EXPECT_TRUE(left.empty()) << "still running after the hangup:" << run.leftover_description();
}

// The unpacker ended by SIGTERM halfway through a file left the half file
// under its real name, where it passed for the pack's own. Thirty runs,
// each stopped at a random moment of its first few milliseconds: every
// file in the directory is whole.
TEST(Stopped, SigtermToTheUnpackerLeavesNoHalfFile) {
  PackDrive drive({.installed = false, .distribution = true});
  const std::string dest = drive.root() + "/OUT";
  std::mt19937 rng(77);
  int stopped_halfway = 0;
  for (int run = 0; run < 30; ++run) {
    fs::remove_all(dest);
    fs::create_directory(dest);
    std::string line = "cd " + harness::shell_quote(drive.root()) + " && exec env DOS_DRIVE_C=" + harness::shell_quote(drive.root()) + " " +
                       harness::shell_quote(drive.host("ZIP/un.dvk")) + " 'C:\\ZIP\\dpack.4' OUT < /dev/null > /dev/null 2>&1";
    pid_t pid = fork();
    if (pid == 0) {
      execl("/bin/sh", "sh", "-c", line.c_str(), static_cast<char*>(nullptr));
      _exit(127);
    }
    ASSERT_GT(pid, 0);
    std::this_thread::sleep_for(std::chrono::microseconds(rng() % 9000));
    kill(pid, SIGTERM);
    int status = 0;
    waitpid(pid, &status, 0);
    if (WIFSIGNALED(status)) ++stopped_halfway;
    for (const auto& [path, state] : snapshot(dest)) {
      if (state.type == 'f') {
        EXPECT_TRUE(installed_file(drive, "OUT/" + path)) << path << " is half written, run " << run;
      }
    }
  }
  EXPECT_GT(stopped_halfway, 5) << "the runs were not stopped while they unpacked";
}

INSTANTIATE_TEST_SUITE_P(Programs, StoppedAtRandom,
                         ::testing::Combine(::testing::Range<size_t>(0, std::size(kTargets)),
                                            ::testing::Values(Stop::BreakKey, Stop::Term)),
                         [](const ::testing::TestParamInfo<std::tuple<size_t, Stop>>& param) {
                           std::string n = kTargets[std::get<0>(param.param)].name;
                           for (char& ch : n) if (ch == ' ') ch = '_';
                           return n + (std::get<1>(param.param) == Stop::Term ? "_SIGTERM" : "_break_key");
                         });

}  // namespace
}  // namespace robust
