// Key mashing in a real terminal: each program of the pack, on a copy of
// the demo pack, gets a bounded stream of random keys (seeded, so a
// failure can be replayed), then the keys that leave it. It must not
// crash, must still answer, must give the terminal back as the shell had
// it, and may leave no file on the drive but those its roads create.
//
// ROBUST_MASH_SEEDS=N runs seeds 1..N for every program (default: one
// seed each); ROBUST_MASH_KEYS sets the length of a stream;
// ROBUST_MASH_COMSPEC names another interpreter (a logging wrapper, to see
// which roads the streams took).
#include <gtest/gtest.h>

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

using Allowed = std::function<bool(const PackDrive&, const std::string& path, char kind)>;

bool nothing(const PackDrive&, const std::string&, char) { return false; }

// A saved application: a new one-record table named *.DVK in dravapp.
bool application(const PackDrive& d, const std::string& path, char kind) {
  if (kind != 'a') return false;
  fs::path p(path);
  std::string parent = upper(p.parent_path().string());
  return parent == "DRAVPACK/DRAVAPP" && upper(p.extension().string()) == ".DVK" &&
         is_application_file(d.root() + "/" + path);
}

// An installation: new directories, and the volumes' files, each whole;
// nothing that was there is removed or changed.
bool installation(const PackDrive& d, const std::string& path, char kind) {
  if (kind != 'a') return false;
  return fs::is_directory(d.root() + "/" + path) || installed_file(d, path);
}

struct MashCase {
  const char* name;
  PackDrive::Layout layout;
  std::function<Launch(const PackDrive&, uint32_t seed)> launch;  // empty Launch::program: skip
  Allowed allowed;
  KeyMix mix;
  std::function<void(ProgramRun&)> probe;  // shows the program still answers, before the way out
};

// The prompt answers a command typed after the stream.
void prompt_answers(ProgramRun& run) {
  harness::TmuxPane& pane = run.pane();
  pane.press("Escape");
  pane.type("echo robust-probe-answer");
  pane.press("Enter");
  const bool answered = harness::wait_until([&] {
    for (const auto& row : pane.rows())
      if (row.rfind("robust-probe-answer", 0) == 0) return true;
    return false;
  }, 3000);
  EXPECT_TRUE(answered) << "the prompt did not run a command typed after the keys\n" << pane.capture();
}

KeyMix fewer_leave_keys() {
  KeyMix m;
  m.escape = 1;
  return m;
}

const MashCase kCases[] = {
    {"dravpack", {}, [](const PackDrive& d, uint32_t) { return in_pack(d, "DRAVPACK", "dravpack.exe"); },
     application, {}, nullptr},
    {"gifs", {}, [](const PackDrive& d, uint32_t) { return in_pack(d, "DRAVPACK", "art.dvk"); }, nothing,
     fewer_leave_keys(), nullptr},
    {"drav", {}, [](const PackDrive& d, uint32_t) { return in_pack(d, "DRAVPACK/dravapp", "DRAV.DVK"); },
     application, {}, nullptr},
    {"dravstall", {.installed = false, .distribution = true},
     [](const PackDrive& d, uint32_t) { return in_pack(d, "ZIP", "dravstall"); }, installation, {}, nullptr},
    {"cshow", {},
     [](const PackDrive& d, uint32_t) {
       std::string p = cshow_program(d);
       return Launch{p, {}, d.host("DRAVPACK/dravgif"), {}, {}, {}};
     },
     nothing, fewer_leave_keys(), nullptr},
    {"dmp", {},
     [](const PackDrive& d, uint32_t seed) {
       // The two songs the jukebox plays with the module player.
       return in_pack(d, "DRAVPACK/dravmodz", "dmp.exe", {"-l", seed % 2 ? "orbital" : "dustdevl"});
     },
     nothing, fewer_leave_keys(), nullptr},
    {"doscmd prompt", {}, [](const PackDrive& d, uint32_t) { return Launch{bin("doscmd"), {}, d.pack_dir(), {}, {}, {}}; },
     nothing, {}, prompt_answers},
};

int env_number(const char* name, int fallback) {
  const char* v = std::getenv(name);
  return v && *v ? std::atoi(v) : fallback;
}

// A clock for the run's random draws, from the seed: the same seed draws
// the same palettes, songs and modules.
std::string clock_for(uint32_t seed) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%02u:%02u:%02u.%02u", 8 + seed % 12, seed * 7 % 60, seed * 13 % 60, seed * 29 % 100);
  return buf;
}

// Sends keys [at, end) of the stream in bursts of 1..8 keys with pauses of
// 0..80 ms between them, so keys come both typed ahead and one at a time;
// stops when the program has ended. Gives the position reached.
size_t send_stream(ProgramRun& run, const std::vector<Key>& keys, size_t at, std::mt19937& rng) {
  while (at < keys.size() && !run.ended()) {
    size_t burst = 1 + rng() % 8;
    std::vector<Key> part(keys.begin() + static_cast<long>(at),
                          keys.begin() + static_cast<long>(std::min(keys.size(), at + burst)));
    run.pane().send(part);
    at += part.size();
    std::this_thread::sleep_for(std::chrono::milliseconds(rng() % 81));
  }
  return at;
}

// An end of the program, by the stream or by the way out: an ordinary one,
// with the terminal as the shell had it and nothing left running.
void expect_clean_end(const ProgramRun& run, const std::string& what) {
  EXPECT_EQ(run.status(), 0) << what;
  std::string why;
  EXPECT_TRUE(run.terminal_restored(&why)) << what << ":" << why << "\nscreen:\n" << run.pane().capture();
  EXPECT_TRUE(run.leftover_processes().empty()) << what << ", still running:" << run.leftover_description();
}

class KeyMash : public ::testing::TestWithParam<size_t> {};

TEST_P(KeyMash, RandomKeysThenTheWayOut) {
  const MashCase& c = kCases[GetParam()];
  const int seeds = env_number("ROBUST_MASH_SEEDS", 1);
  const int count = env_number("ROBUST_MASH_KEYS", 150);
  // Each program has seeds of its own, so the default run covers seven streams.
  const uint32_t first = static_cast<uint32_t>(env_number("ROBUST_MASH_FIRST_SEED", 1)) +
                         1000u * static_cast<uint32_t>(GetParam());
  for (uint32_t seed = first; seed < first + static_cast<uint32_t>(seeds); ++seed) {
    SCOPED_TRACE(std::string(c.name) + ", seed " + std::to_string(seed));
    PackDrive drive(c.layout);
    Launch launch = c.launch(drive, seed);
    if (launch.program.empty()) GTEST_SKIP() << c.name << " is not in this build";
    launch.env["PACK_CLOCK"] = clock_for(seed);
    if (const char* comspec = std::getenv("ROBUST_MASH_COMSPEC")) launch.env["COMSPEC"] = comspec;
    const Snapshot before = snapshot(drive.root());
    const std::vector<Key> keys = random_keys(seed, count, c.mix);
    std::mt19937 pacing(seed ^ 0x9e3779b9u);

    // A program that the stream ends is started again, on the same drive,
    // for the rest of the keys.
    std::unique_ptr<ProgramRun> run;
    size_t at = 0;
    int rounds = 0;
    while (at < keys.size()) {
      run.reset();  // the last round's pane goes first: one run on a drive at a time
      run = std::make_unique<ProgramRun>(drive, launch);
      ++rounds;
      ASSERT_TRUE(run->wait_started()) << run->pane().capture();
      // The keys start once the first screen is up: the console has the
      // terminal (the alternate screen) and something is drawn on it.
      ASSERT_TRUE(harness::wait_until([&] {
        return run->pane().format("#{alternate_on}") == "1" &&
               run->pane().capture().find_first_not_of(" \n") != std::string::npos;
      })) << "no first screen:\n" << run->pane().capture();
      size_t from = at;
      at = send_stream(*run, keys, at, pacing);
      if (!run->ended()) break;
      // Ended by keys of the stream: the end must be an ordinary one.
      run->wait_ended(2000);
      expect_clean_end(*run, "ended by keys " + std::to_string(from) + ".." + std::to_string(at) + ": " +
                                 describe(std::vector<Key>(keys.begin() + static_cast<long>(from),
                                                           keys.begin() + static_cast<long>(at))));
      if (::testing::Test::HasFailure()) return;
    }
    if (!run->ended() && c.probe) {
      settled_screen(run->pane());
      c.probe(*run);
    }
    LeaveReport out = leave(*run);
    ASSERT_TRUE(out.ended) << c.name << " did not end after the keys and the way out\nkeys: " << describe(keys)
                           << "\nway out:" << out.trail << "\nscreen:\n" << out.last_screen;
    expect_clean_end(*run, "way out:" + out.trail);
    Changes left = unexplained(compare(before, snapshot(drive.root())),
                               [&](const std::string& p, char k) { return c.allowed(drive, p, k); });
    EXPECT_TRUE(left.empty()) << "files outside the program's roads (a core file is a crash):" << left.describe()
                              << "\nkeys: " << describe(keys) << "\nway out:" << out.trail;
    std::printf("  [%s seed %u] %d round(s) of %zu keys, then the way out:%s\n", c.name, seed, rounds, keys.size(),
                out.trail.c_str());
  }
}

INSTANTIATE_TEST_SUITE_P(Programs, KeyMash, ::testing::Range<size_t>(0, std::size(kCases)),
                         [](const ::testing::TestParamInfo<size_t>& param) {
                           std::string n = kCases[param.param].name;
                           for (char& ch : n) if (ch == ' ') ch = '_';
                           return n;
                         });

}  // namespace
}  // namespace robust
