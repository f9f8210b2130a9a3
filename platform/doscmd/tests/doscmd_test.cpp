// doscmd's commands as the pack sends them, through a kit program so that
// directory changes are seen to last.
#include <gtest/gtest.h>

#include <filesystem>
#include <cstring>
#include <fstream>
#include <random>
#include <sstream>

#include "doscmd_run.h"
#include "harness.h"

namespace {

using harness::Drive;
using doscmd_test::commands;
using doscmd_test::screen_has;

TEST(Doscmd, RenamesWithoutCaseAndWithWildcardTargets) {
  Drive d;
  d.write_file("P/dravapp/drav.dvk", "form");
  d.write_file("P/dravmodz/neonrain.dvk", "prog");
  commands(d, {"cd dravapp", "REN DRAV.DVK DRAV.EXE"}, {.start_dir = "\\P"});
  EXPECT_EQ(d.list("P/dravapp"), std::vector<std::string>{"drav.exe"});  // the source's case is kept
  commands(d, {"cd dravmodz", "ren neonrain.dvk neonrain.exe", "ren neonrain.exe *.dvk"}, {.start_dir = "\\P"});
  EXPECT_EQ(d.list("P/dravmodz"), std::vector<std::string>{"neonrain.dvk"});
}

TEST(Doscmd, RenameRefusals) {
  Drive d;
  d.write_file("P/a.txt", "a");
  d.write_file("P/b.txt", "b");
  struct Case { const char* line; const char* message; };
  const Case cases[] = {
      {"ren missing.txt c.txt", "Duplicate file name or file not found"},
      {"ren a.txt b.txt", "Duplicate file name or file not found"},
      {"ren a.txt ..\\c.txt", "Invalid parameter"},
      {"ren a.txt waytoolongname.txt", "Invalid filename or file not found"},
      {"ren a.txt", "Required parameter missing"},
  };
  for (const auto& c : cases) {
    auto r = commands(d, {c.line}, {.start_dir = "\\P"});
    EXPECT_TRUE(screen_has(r, c.message)) << c.line;
    EXPECT_EQ(d.read_file("P/a.txt"), "a") << c.line;
    EXPECT_EQ(d.read_file("P/b.txt"), "b") << c.line;
    EXPECT_EQ(d.list("P").size(), 2u) << c.line;
  }
}

TEST(Doscmd, IfExistCopyDelMd) {
  Drive d;
  d.write_file("ZIP/un.dvk", "unpacker");
  d.make_dir("P");
  auto r = commands(d, {"md dravapp", "md dravapp", "copy C:\\ZIP\\un.dvk", "ren un.dvk un.exe",
                        "if exist un.exe echo found", "if exist nothing.x echo wrong", "del un.exe",
                        "if exist un.exe echo still", "del un.exe"},
                    {.start_dir = "\\P"});
  EXPECT_TRUE(std::filesystem::is_directory(d.host("P/dravapp")));
  EXPECT_TRUE(screen_has(r, "Unable to create directory"));
  EXPECT_TRUE(screen_has(r, "1 file(s) copied"));
  EXPECT_TRUE(screen_has(r, "found"));
  EXPECT_FALSE(screen_has(r, "wrong"));
  EXPECT_FALSE(screen_has(r, "still"));
  EXPECT_TRUE(screen_has(r, "File not found"));
  EXPECT_EQ(d.list("P"), std::vector<std::string>{"dravapp"});
  EXPECT_EQ(d.read_file("ZIP/un.dvk"), "unpacker");
}

TEST(Doscmd, CopyWithTargetName) {
  Drive d;
  d.write_file("A/main.dvk", "template");
  d.write_file("A/drav.dbf", "old");
  commands(d, {"copy main.dvk drav.dbf"}, {.start_dir = "\\A"});
  EXPECT_EQ(d.read_file("A/drav.dbf"), "template");
  EXPECT_EQ(d.read_file("A/main.dvk"), "template");
}

TEST(Doscmd, DriveAndDirectoryErrors) {
  Drive d;
  d.make_dir("P");
  struct Case { const char* line; const char* message; };
  const Case cases[] = {
      {"Q:", "Invalid drive specification"},
      {"cd nowhere", "Invalid directory"},
      {"cd Q:\\x", "Invalid drive specification"},
      {"frobnicate", "Bad command or file name"},
      {"..\\intromod x y", "Bad command or file name"},
      {"type nothing.ans", "File not found"},
      {"type a|b", "File not found"},
      {"type a.txt b.txt", "Too many parameters"},
  };
  for (const auto& c : cases) {
    auto r = commands(d, {c.line, "cd"}, {.start_dir = "\\P"});
    EXPECT_TRUE(screen_has(r, c.message)) << c.line;
    EXPECT_TRUE(screen_has(r, "C:\\P")) << c.line;  // nothing moved
  }
}

TEST(Doscmd, NoChainingOrRedirection) {
  Drive d;
  d.write_file("P/a.txt", "a");
  commands(d, {"echo x > out.txt", "type a.txt | del a.txt", "del a.txt & md evil"}, {.start_dir = "\\P"});
  EXPECT_EQ(d.list("P"), std::vector<std::string>{"a.txt"});
}

TEST(Doscmd, PauseWaitsForOneKey) {
  Drive d;
  auto r = commands(d, {"pause", "echo next"}, {.keys = "x"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.text_at(0, 0, 31), "Press any key to continue . . .");
  EXPECT_TRUE(screen_has(r, "next"));
}

TEST(Doscmd, StartsProgramsByNameAndPath) {
  Drive d;
  d.write_file("P/hello.exe", "#!/bin/sh\nprintf 'hello from %s' \"$(basename \"$(pwd)\")\"\n");
  std::filesystem::permissions(d.host("P/hello.exe"), std::filesystem::perms::owner_all);
  d.make_dir("P/sub");
  auto r = commands(d, {"hello", "cd sub", "..\\hello.exe", "..\\HELLO"}, {.start_dir = "\\P"});
  // The program writes to the terminal itself, not through the console.
  EXPECT_NE(r.terminal.find("hello from P"), std::string::npos);
  EXPECT_NE(r.terminal.find("hello from sub"), std::string::npos);
  EXPECT_FALSE(screen_has(r, "Bad command"));
}

TEST(Doscmd, TypeShowsTheCorpusWithoutStrayBytes) {
  // Every picture of the corpus, each in its own run; the terminal gets
  // only well-formed output: sequences we write and UTF-8 glyphs.
  namespace fs = std::filesystem;
  for (const auto& e : fs::directory_iterator(harness::corpus_path("ans"))) {
    Drive d;
    fs::copy_file(e.path(), d.host("pic.ans"));
    auto r = commands(d, {"type pic.ans"});
    EXPECT_EQ(r.status, 0) << e.path();
    EXPECT_FALSE(r.timed_out) << e.path();
    const std::string& t = r.terminal;
    for (size_t i = 0; i < t.size(); ++i) {
      unsigned char c = static_cast<unsigned char>(t[i]);
      if (c == 0x1b) {
        ASSERT_LT(i + 1, t.size());
        ASSERT_EQ(t[i + 1], '[') << e.path() << " at " << i;
        size_t j = i + 2;
        while (j < t.size() && (std::isdigit(static_cast<unsigned char>(t[j])) || t[j] == ';' || t[j] == '?')) ++j;
        ASSERT_LT(j, t.size());
        ASSERT_TRUE(std::strchr("HmJrABCD", t[j]) != nullptr) << e.path() << " final " << t[j];
        i = j;
      } else if (c < 0x20) {
        ASSERT_TRUE(c == '\n' || c == '\r' || c == '\a') << e.path() << " byte " << int(c) << " at " << i;
      }
    }
  }
}

TEST(Doscmd, TypeOfBinaryJunkNeverHangs) {
  Drive d;
  std::mt19937 rng(1994);
  std::string junk(200000, '\0');
  for (char& c : junk) c = static_cast<char>(rng() & 0xFF);
  for (size_t i = 0; i < junk.size(); i += 997) junk[i] = 0x1b;  // many broken sequences
  d.write_file("junk.bin", junk);
  auto r = commands(d, {"type junk.bin", "echo done"}, {.timeout_seconds = 20});
  EXPECT_FALSE(r.timed_out);
  EXPECT_EQ(r.status, 0);
  EXPECT_TRUE(screen_has(r, "done"));
}

TEST(Doscmd, TypeStopsAtEndOfFileMarker) {
  Drive d;
  d.write_file("s.ans", std::string("shown\x1aSAUCE00 hidden", 20));
  auto r = commands(d, {"type s.ans"});
  EXPECT_EQ(r.text_at(0, 0, 5), "shown");
  EXPECT_FALSE(screen_has(r, "SAUCE"));
}

}  // namespace
