// The program that made the console killed (SIGKILL: it can clean up
// nothing) while programs it started run on: every one of them ends, the
// first to notice gives the terminal back from what the console segment
// keeps, and the segment's directory goes too. Once through the front end
// during the intro (each child ends with its parent), once through a
// shell script between the programs, which passes no hang-up on (the
// program left reading keys sees that the console's creator is gone).
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <thread>

#include "pack_drive.h"
#include "program_run.h"

namespace fs = std::filesystem;

namespace robust {
namespace {

class RuntimeDir {
 public:
  RuntimeDir() {
    char tmpl[] = "/tmp/pack-orphan-runtime-XXXXXX";
    if (!mkdtemp(tmpl)) throw std::runtime_error("mkdtemp failed");
    path_ = tmpl;
  }
  ~RuntimeDir() {
    std::error_code ec;
    fs::remove_all(path_, ec);
  }
  const std::string& path() const { return path_; }
  bool empty() const { return fs::is_empty(path_); }
  std::string listing() const {
    std::string out;
    for (const auto& e : fs::recursive_directory_iterator(path_)) out += " " + e.path().string();
    return out;
  }

 private:
  std::string path_;
};

using harness::wait_until;

// SIGKILL to the first program; then, within three seconds, nothing of
// the run is left and the terminal is as the shell had it.
void kill_first_and_check(ProgramRun& run, const RuntimeDir& runtime, const std::string& moment) {
  ASSERT_FALSE(runtime.empty()) << "the run has no shared segment " << moment;
  ASSERT_EQ(kill(run.pid(), SIGKILL), 0);
  bool nothing_left = wait_until([&] { return run.leftover_processes().empty(); }, 3000);
  EXPECT_TRUE(nothing_left) << "still running 3 s after the kill:" << run.leftover_description() << "\n" << moment;
  EXPECT_TRUE(wait_until([&] { return run.settings_now() == run.settings_before(); }, 1000))
      << "stty -a before the run:\n" << run.settings_before() << "\nafter:\n" << run.settings_now();
  EXPECT_EQ(run.pane().format("#{alternate_on}"), "0") << "still on the alternate screen";
  EXPECT_EQ(run.pane().format("#{cursor_flag}"), "1") << "the cursor is hidden";
  EXPECT_TRUE(runtime.empty()) << "the segment's directory was left behind:" << runtime.listing();
}

TEST(CreatorKilled, DuringTheIntroEveryProgramEndsAndTheTerminalComesBack) {
  PackDrive drive;
  RuntimeDir runtime;
  Launch launch{bin("doscmd"), {"/C", "dravpack"}, drive.pack_dir(), {{"XDG_RUNTIME_DIR", runtime.path()}}, {}, {}};
  ProgramRun run(drive, launch);
  ASSERT_TRUE(run.pane().wait_for("Do you have a sound card?")) << run.pane().capture();
  run.pane().send({{Key::Kind::Bytes, "y1"}, {Key::Kind::Name, "Enter"}});
  // The intro: its player runs under the front end.
  ASSERT_TRUE(wait_until([&] { return run.leftover_description().find("vpreg") != std::string::npos; }, 5000))
      << "no intro player:" << run.leftover_description() << "\n" << run.pane().capture();
  // Killed once the intro draws: its frame stands where the question was.
  ASSERT_TRUE(wait_until([&] {
    const std::string shown = run.pane().capture();
    return shown.find("sound card") == std::string::npos && shown.find_first_not_of(" \n") != std::string::npos;
  }, 5000)) << "the intro draws nothing:\n" << run.pane().capture();
  kill_first_and_check(run, runtime, "during the intro, screen:\n" + run.pane().capture());
}

TEST(CreatorKilled, AProgramBehindAShellScriptEndsToo) {
  PackDrive drive;
  RuntimeDir runtime;
  // The interpreter started by a script that waits for it, as a wrapper
  // would: the script ends on the hang-up, the interpreter is left.
  const std::string wrapper = runtime.path() + "-comspec.sh";
  std::ofstream(wrapper) << "#!/bin/sh\n'" << bin("doscmd") << "' \"$@\"\n";
  chmod(wrapper.c_str(), 0755);
  Launch launch{bin("kit_probe"), {"commands", "pause"}, drive.pack_dir(),
                {{"XDG_RUNTIME_DIR", runtime.path()}, {"COMSPEC", wrapper}}, {}, {}};
  ProgramRun run(drive, launch);
  ASSERT_TRUE(run.pane().wait_for("Press any key to continue")) << run.pane().capture();
  kill_first_and_check(run, runtime, "at the pause, screen:\n" + run.pane().capture());
  fs::remove(wrapper);
}

}  // namespace
}  // namespace robust
