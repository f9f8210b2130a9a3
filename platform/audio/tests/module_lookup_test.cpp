// Finding a module by a DOS base name: case, extension order, files of the
// same base name that are no module.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "harness.h"
#include "module_lookup.h"
#include "wav_file.h"

namespace {

// Runs the lookups from inside a directory, as the players do.
class ModuleLookupTest : public testing::Test {
 protected:
  void SetUp() override {
    saved_ = std::filesystem::current_path();
    std::filesystem::current_path(dir_.path());
    mod_ = harness::read_file(audio_test::corpus_module("ode2ptk.mod"));
    xm_ = harness::read_file(audio_test::corpus_module("roadblas.xm"));
    s3m_ = harness::read_file(audio_test::corpus_module("inside_out.s3m"));
  }
  void TearDown() override { std::filesystem::current_path(saved_); }
  void file(const std::string& name, const std::string& bytes) { dir_.write(name, bytes); }
  std::string found(const std::string& dos_path) { return audio::find_module(dos_path).host_path; }

  audio_test::TempDir dir_;
  std::filesystem::path saved_;
  std::string mod_, xm_, s3m_;
};

TEST_F(ModuleLookupTest, CaseAndDirectories) {
  file("DRAVMODZ/Song.MOD", mod_);
  file("DRAVMODZ/sub/Tune.xm", xm_);
  file("other/x.s3m", s3m_);
  struct Case {
    const char* dos_path;
    const char* expected;  // relative host path, "" for none
  } cases[] = {
      {"dravmodz\\song", "DRAVMODZ/Song.MOD"},
      {"DRAVMODZ\\SONG", "DRAVMODZ/Song.MOD"},
      {"dravmodz/song", "DRAVMODZ/Song.MOD"},
      {"dravmodz\\sub\\tune", "DRAVMODZ/sub/Tune.xm"},
      {"other\\..\\dravmodz\\song", "other/../DRAVMODZ/Song.MOD"},
      {"dravmodz\\song.mod", "DRAVMODZ/Song.MOD"},  // a name with its extension
      {"song", ""},
      {"nowhere\\song", ""},
      {"dravmodz\\", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(found(c.dos_path), c.expected) << c.dos_path;
}

TEST_F(ModuleLookupTest, UsualExtensionsFirstThenAnyName) {
  // song.zzz is a module too, but the usual extensions come first, in order.
  file("song.zzz", xm_);
  file("song.xm", xm_);
  file("song.s3m", s3m_);
  EXPECT_EQ(found("song"), "song.s3m");
  std::filesystem::remove("song.s3m");
  EXPECT_EQ(found("song"), "song.xm");
  std::filesystem::remove("song.xm");
  EXPECT_EQ(found("song"), "song.zzz");
  // An exact name beats every extension.
  file("tune", mod_);
  file("tune.mod", mod_);
  EXPECT_EQ(found("tune"), "tune");
}

TEST_F(ModuleLookupTest, FilesThatAreNoModuleArePassedOver) {
  // The runner program beside its song, a text, a directory and an empty file.
  file("song.exe", "\x7f" "ELF\x02\x01\x01 not a module at all, just bytes of a program");
  file("song.txt", "A text of the same name\r\n");
  file("song.it", "");
  std::filesystem::create_directory("song.s3m");
  file("song.dat", mod_);
  EXPECT_EQ(found("song"), "song.dat");

  std::filesystem::remove("song.dat");
  audio::ModuleLookup none = audio::find_module("song");
  EXPECT_EQ(none.host_path, "");
  // One line, naming the nearest file and why it is none.
  EXPECT_EQ(none.reason.find('\n'), std::string::npos);
  EXPECT_NE(none.reason.find("song:"), std::string::npos) << none.reason;
  EXPECT_NE(none.reason.find("no module"), std::string::npos) << none.reason;
}

TEST_F(ModuleLookupTest, MissingModuleSaysSo) {
  EXPECT_EQ(audio::find_module("dravmodz\\gone").reason, "dravmodz\\gone: path not found");
  EXPECT_EQ(audio::find_module("gone").reason, "gone: no module of that name");
  EXPECT_EQ(audio::find_module("").reason, ": no module name");
}

}  // namespace
