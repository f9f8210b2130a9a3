// Commands on many files of one directory: the directory index they read
// it through, and "ren" and "copy" with wildcards, whose renames and copies
// must see the names made earlier in the same command.
#include <gtest/gtest.h>
#include <dirent.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "common/dos/dir_index.h"
#include "doscmd_run.h"
#include "harness.h"

namespace {

using harness::Drive;
using doscmd_test::commands;
using doscmd_test::screen_has;

TEST(DirectoryIndex, FindsExactCaseFirstThenAnyCaseAndFollowsChanges) {
  Drive d;
  d.write_file("D/Song.MOD", "1");
  std::ofstream(d.host("D") + "/song.mod") << "2";  // the harness would find Song.MOD
  d.write_file("D/other.txt", "3");
  dos::DirectoryIndex dir(d.host("D"));
  ASSERT_TRUE(dir.ok());
  EXPECT_EQ(dir.find("song.mod"), "song.mod");
  EXPECT_EQ(dir.find("Song.MOD"), "Song.MOD");
  const std::string any = dir.find("SONG.MOD");
  EXPECT_TRUE(any == "song.mod" || any == "Song.MOD") << any;
  EXPECT_EQ(dir.find("OTHER.TXT"), "other.txt");
  EXPECT_EQ(dir.find("missing"), "");
  EXPECT_EQ(dir.find("other.tx"), "");

  dir.removed("song.mod");
  EXPECT_EQ(dir.find("song.mod"), "Song.MOD");
  dir.removed("Song.MOD");
  EXPECT_EQ(dir.find("song.mod"), "");
  dir.added("NEW.DVK", DT_REG);
  EXPECT_EQ(dir.find("new.dvk"), "NEW.DVK");
  dir.added("NEW.DVK", DT_REG);  // told twice: still one entry
  int live = 0;
  for (const auto& e : dir.entries()) live += !e.removed;
  EXPECT_EQ(live, 2);

  dos::DirectoryIndex none(d.host("nothing"));
  EXPECT_FALSE(none.ok());
  EXPECT_EQ(none.find("a"), "");
}

TEST(WildcardFiles, RenameSeesTheNamesItMadeAndRefusesTheDuplicates) {
  Drive d;
  // a.1 becomes a.2 first (sorted order); then a.2 (present from the start)
  // would become a.2 only in case: nothing to do; b.1 -> b.2 meets an
  // existing B.2 in another case: a duplicate.
  d.write_file("D/a.1", "a1");
  d.write_file("D/b.1", "b1");
  d.write_file("D/B.2", "B2");
  d.write_file("D/c.1", "c1");
  auto r = commands(d, {"ren *.1 *.2"}, {.start_dir = "\\D"});
  EXPECT_EQ(d.list("D"), (std::vector<std::string>{"B.2", "a.2", "b.1", "c.2"}));
  EXPECT_EQ(d.read_file("D/B.2"), "B2");
  EXPECT_EQ(d.read_file("D/a.2"), "a1");
  EXPECT_TRUE(screen_has(r, "Duplicate file name or file not found"));

  // Two sources onto one target: the first wins, the second stays.
  Drive e;
  e.write_file("D/x.ab", "first");
  e.write_file("D/x.ac", "second");
  r = commands(e, {"ren x.* y.txt"}, {.start_dir = "\\D"});
  EXPECT_EQ(e.list("D"), (std::vector<std::string>{"x.ac", "y.txt"}));
  EXPECT_EQ(e.read_file("D/y.txt"), "first");
  EXPECT_TRUE(screen_has(r, "Duplicate file name or file not found"));
}

TEST(WildcardFiles, CopyIntoADirectoryKeepsExistingNamesAndWholeContents) {
  Drive d;
  std::string big(3 * 1024 * 1024 + 17, '\0');
  for (std::size_t i = 0; i < big.size(); ++i) big[i] = static_cast<char>(i * 7 + i / 4093);
  d.write_file("S/big.b", big);
  d.write_file("S/one.b", "one");
  d.write_file("S/empty.b", "");
  d.write_file("S/skip.c", "not copied");
  d.write_file("T/ONE.B", "old");  // the same DOS name: replaced, not doubled
  auto r = commands(d, {"copy *.b \\T"}, {.start_dir = "\\S"});
  EXPECT_TRUE(screen_has(r, "3 file(s) copied"));
  EXPECT_EQ(d.list("T"), (std::vector<std::string>{"ONE.B", "big.b", "empty.b"}));
  EXPECT_EQ(d.read_file("T/ONE.B"), "one");
  EXPECT_EQ(d.read_file("T/big.b"), big);
  EXPECT_EQ(d.read_file("T/empty.b"), "");

  // Onto itself by another case of its name: refused, the file untouched.
  r = commands(d, {"copy ONE.B one.b"}, {.start_dir = "\\S"});
  EXPECT_TRUE(screen_has(r, "File cannot be copied onto itself"));
  EXPECT_TRUE(screen_has(r, "0 file(s) copied"));
  EXPECT_EQ(d.read_file("S/one.b"), "one");

  // Wildcard targets in the same directory, and a source that may not be read.
  d.write_file("S/secret.b", "x");
  chmod(d.host("S/secret.b").c_str(), 0);
  r = commands(d, {"copy *.b *.k"}, {.start_dir = "\\S"});
  chmod(d.host("S/secret.b").c_str(), 0644);
  EXPECT_EQ(d.read_file("S/one.k"), "one");
  EXPECT_EQ(d.read_file("S/big.k"), big);
  if (geteuid() != 0) {  // root reads it all the same
    EXPECT_TRUE(screen_has(r, "Access denied"));
    EXPECT_FALSE(d.exists("S/secret.k"));
  }
  for (const auto& n : d.list("S")) EXPECT_EQ(n.find("copy-tmp"), std::string::npos) << n;
}

}  // namespace
