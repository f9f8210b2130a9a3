// The finished file's name: what the last name gives, and a name that is
// always one the rename can make.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <string>

#include "data_file.h"
#include "common/dos/dospath.h"

namespace {

std::set<std::string> g_taken;
bool taken(std::string_view name) { return g_taken.count(std::string(name)) > 0; }

TEST(FinishedFileName, FromTheLastName) {
  struct Case {
    std::string last_name;
    const char* file;
  };
  const Case cases[] = {
      {"RIVERS         ", "RIVERS.DVK"},
      {"WATERFALLS     ", "WATERFAL.DVK"},
      {"ABCDEFGHIJ     ", "ABCDEFGH.DVK"},
      {"  OAK          ", "OAK.DVK"},
      {"NEW TOWN       ", "NEWTOWN.DVK"},
      {"               ", "APPLICNT.DVK"},
      {"...  ...       ", "APPLICNT.DVK"},
      {"..\\..\\X      ", "X.DVK"},
      {"C:\\AUTOEXEC.BAT", "CAUTOEXE.DVK"},
      {"A/B*C?D<E>F|G\"", "ABCDEFG.DVK"},
      {"X;DEL *.*      ", "XDEL.DVK"},
      {"O'BRIEN        ", "O'BRIEN.DVK"},
      {"M\x9ALLER         ", "M\x9ALLER.DVK"},
      {"m\x81ller         ", "M\x9ALLER.DVK"},
      {"\xA5\x41NEZ          ", "\xA5" "ANEZ.DVK"},
      {"FRAN\x87OIS        ", "FRAN\x80OIS.DVK"},
      {"L\x83M\x88         ", "L\x83M\x88.DVK"},
      {"\x9C\x9B\xB0\x01\x7F          ", "\x9C\x9B\xB0\x7F.DVK"},
      {"\x01\x1F\x09         ", "APPLICNT.DVK"},
      {"smith          ", "SMITH.DVK"},
  };
  g_taken.clear();
  for (const Case& c : cases) {
    auto name = drav::finished_file_name(c.last_name, taken);
    EXPECT_EQ(name.view(), c.file) << c.last_name;
    EXPECT_TRUE(dos::valid_short_name(name.view())) << name.view();
  }
}

TEST(FinishedFileName, ATakenNameGivesWayToANumber) {
  g_taken = {"RIVERS.DVK"};
  EXPECT_EQ(drav::finished_file_name("RIVERS", taken).view(), "RIVERS1.DVK");
  g_taken = {"WATERFAL.DVK", "WATERFA1.DVK"};
  EXPECT_EQ(drav::finished_file_name("WATERFALLS", taken).view(), "WATERFA2.DVK");
  g_taken = {"ABCDEFGH.DVK"};
  for (int i = 1; i <= 9; ++i) g_taken.insert("ABCDEFG" + std::to_string(i) + ".DVK");
  EXPECT_EQ(drav::finished_file_name("ABCDEFGHIJ", taken).view(), "ABCDEF10.DVK");
  g_taken = {"APPLICNT.DVK"};
  EXPECT_EQ(drav::finished_file_name("", taken).view(), "APPLICN1.DVK");
}

TEST(FinishedFileName, InUseAreFilesOfAnyCaseDevicesAndTheFormsOwnName) {
  char tmpl[] = "/tmp/drav-names-XXXXXX";
  std::string dir = mkdtemp(tmpl);
  std::string here = std::filesystem::current_path();
  ASSERT_EQ(chdir(dir.c_str()), 0);
  std::ofstream("rivers.dvk") << "x";
  EXPECT_TRUE(drav::name_in_use("RIVERS.DVK"));
  EXPECT_FALSE(drav::name_in_use("OAK.DVK"));
  EXPECT_TRUE(drav::name_in_use("CON.DVK"));
  EXPECT_TRUE(drav::name_in_use("nul.DVK"));
  EXPECT_TRUE(drav::name_in_use("DRAV.DVK")) << "the front end renames DRAV.EXE back to it";
  EXPECT_EQ(drav::finished_file_name("RIVERS", drav::name_in_use).view(), "RIVERS1.DVK");
  EXPECT_EQ(drav::finished_file_name("DRAV", drav::name_in_use).view(), "DRAV1.DVK");
  EXPECT_EQ(drav::finished_file_name("LPT1", drav::name_in_use).view(), "LPT11.DVK");
  ASSERT_EQ(chdir(here.c_str()), 0);
  std::filesystem::remove_all(dir);
}

}  // namespace
