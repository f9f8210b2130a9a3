// The music runner with a test child on a temporary drive: the child runs
// in the current directory with the music playing, the runner returns after
// it; missing modules and programs; the break key in the child.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "harness.h"

namespace {

namespace fs = std::filesystem;
using harness::Drive;

std::string trimmed(std::string s) {
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

std::string corpus(const std::string& name) { return std::string(AUDIO_CORPUS_DIR) + "/" + name; }

// A WAV our sink closed properly: the sizes in the header match the file.
// Gives the bytes of sound in it, or -1.
long closed_wav_data(const std::string& path) {
  std::string b = harness::read_file(path);
  if (b.size() < 44 || b.compare(0, 4, "RIFF") != 0 || b.compare(36, 4, "data") != 0) return -1;
  auto u32 = [&](std::size_t at) {
    return uint32_t(uint8_t(b[at])) | uint32_t(uint8_t(b[at + 1])) << 8 |
           uint32_t(uint8_t(b[at + 2])) << 16 | uint32_t(uint8_t(b[at + 3])) << 24;
  };
  if (u32(4) != b.size() - 8 || u32(40) != b.size() - 44) return -1;
  return static_cast<long>(b.size() - 44);
}

class Intromod : public testing::Test {
 protected:
  void SetUp() override {
    drive_.make_dir("PACK\\dravmodz");
    fs::copy_file(corpus("ode2ptk.mod"), drive_.host("PACK\\dravmodz\\song.mod"));
    wav_ = drive_.root() + "/../music.wav";
  }
  void add_program(const std::string& name) {
    const std::string path = drive_.host("PACK\\" + name);
    fs::copy_file(TEST_CHILD, path, fs::copy_options::overwrite_existing);
    ::chmod(path.c_str(), 0755);
  }
  harness::Result run(const std::vector<std::string>& args, std::map<std::string, std::string> env = {},
                      const std::string& keys = "") {
    Drive::Options o;
    o.start_dir = "\\PACK";
    o.keys = keys;
    o.env = std::move(env);
    o.env["PACK_AUDIO"] = "wav:" + wav_;
    o.timeout_seconds = 20;
    return drive_.run(harness::bin_path("intromod"), o, args);
  }
  std::string child_log() { return drive_.exists("PACK\\child.log") ? drive_.read_file("PACK\\child.log") : ""; }

  Drive drive_;
  std::string wav_;
};

TEST_F(Intromod, RunsTheProgramInTheCurrentDirectoryWithMusic) {
  // Program names as the interpreter resolves them.
  struct Case {
    const char* file;     // the program on disk
    const char* argument; // as the command line names it
  } cases[] = {
      {"gifs.exe", "gifs"}, {"drav.exe", "drav.exe"}, {"state.com", "state.com"},
      {"song.exe", "SONG.EXE"}, {"runner.exe", "Runner"},
  };
  for (const Case& c : cases) {
    add_program(c.file);
    fs::remove(drive_.host("PACK\\child.log"));
    fs::remove(wav_);
    harness::Result r = run({c.argument, "dravmodz\\song", "-q"}, {{"CHILD_SLEEP_MS", "150"}});
    EXPECT_FALSE(r.timed_out);
    EXPECT_EQ(r.status, 0) << c.argument << r.errors;
    EXPECT_EQ(child_log(), "child ran in " + drive_.host("PACK") + "\n") << c.argument;
    EXPECT_EQ(r.text_at(12, 10, 25), "The child drew this line.") << c.argument;
    EXPECT_EQ(r.attr_at(12, 10), 0x1E);
    // -q: nothing but the child on the screen.
    EXPECT_EQ(r.text_at(0, 0, 20), std::string(20, ' ')) << r.row_text(0);
    EXPECT_GT(closed_wav_data(wav_), 0) << c.argument;
    EXPECT_EQ(r.errors, "");
    fs::remove(drive_.host("PACK\\" + std::string(c.file)));
  }
}

TEST_F(Intromod, WithoutQuietItNamesTheModule) {
  add_program("gifs.exe");
  harness::Result r = run({"gifs", "DRAVMODZ\\SONG"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(trimmed(r.row_text(0)), "Playing DRAVMODZ\\song.mod (Ode to Protracker)");
  EXPECT_EQ(r.text_at(12, 10, 25), "The child drew this line.");
}

TEST_F(Intromod, MissingModuleStillRunsTheProgramSilently) {
  add_program("gifs.exe");
  // A runner program beside it has the module's base name but is no module.
  add_program("dravmodz\\tune.exe");
  struct Case {
    const char* module;
    const char* note;
  } cases[] = {
      {"dravmodz\\gone", "dravmodz\\gone: no module of that name; no music"},
      {"nodir\\song", "nodir\\song: path not found; no music"},
      {"dravmodz\\tune", "dravmodz\\tune: no module (tune.exe: not a module); no music"},
  };
  for (const Case& c : cases) {
    fs::remove(drive_.host("PACK\\child.log"));
    harness::Result r = run({"gifs", c.module, "-q"});
    EXPECT_EQ(r.status, 0) << c.module;
    EXPECT_EQ(trimmed(r.row_text(0)), c.note);
    EXPECT_NE(child_log(), "") << c.module;
    EXPECT_FALSE(fs::exists(wav_)) << c.module;
  }
}

TEST_F(Intromod, MissingProgramIsABadCommand) {
  harness::Result r = run({"nothere", "dravmodz\\song", "-q"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(trimmed(r.row_text(0)), "Bad command or file name");
  EXPECT_FALSE(fs::exists(wav_));
  r = run({"gifs"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(trimmed(r.row_text(0)), "Usage: intromod PROGRAM MODULE [-q]");
}

TEST_F(Intromod, BreakKeyInTheChildEndsItAndTheMusic) {
  add_program("drav.exe");
  auto begin = std::chrono::steady_clock::now();
  harness::Result r = run({"drav.exe", "dravmodz\\song", "-q"}, {{"CHILD_WAIT_KEY", "1"}}, "\x1c");
  EXPECT_FALSE(r.timed_out);
  EXPECT_EQ(r.status, 255);  // the child's status, handed on
  EXPECT_LT(std::chrono::steady_clock::now() - begin, std::chrono::seconds(10));
  EXPECT_NE(child_log(), "");
  // The music was stopped and its file closed, not cut off.
  EXPECT_GE(closed_wav_data(wav_), 0);
}

TEST_F(Intromod, ChildStatusIsHandedOn) {
  add_program("drav.exe");
  EXPECT_EQ(run({"drav.exe", "dravmodz\\song", "-q"}, {{"CHILD_STATUS", "7"}}).status, 7);
}

}  // namespace
