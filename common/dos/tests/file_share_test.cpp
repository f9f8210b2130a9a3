// Files held in use: a directory's mark sends del to look at each file,
// which answers as held_in_use does, for a held file, one that is not,
// and a link to a held one; a directory never marked holds none.
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <string>

#include "common/dos/file_share.h"
#include "harness.h"

namespace {

TEST(FileShare, AMarkedDirectoryIsLookedAtFileByFile) {
  harness::Drive drive;
  for (const char* f : {"D/held.dbf", "D/free.dbf"}) drive.write_file(f, "x");
  const std::string dir = drive.host("D");
  ASSERT_EQ(symlink("held.dbf", (dir + "/link.dbf").c_str()), 0);
  int holder = ::open((dir + "/held.dbf").c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(holder, 0);
  ASSERT_TRUE(dos::hold_in_use(holder));
  struct Case {
    const char* name;
    bool held;
  } cases[] = {{"held.dbf", true}, {"free.dbf", false}, {"link.dbf", false}, {"missing.dbf", false}};
  {
    dos::HeldFiles table(dir);
    for (const Case& c : cases) {
      EXPECT_EQ(dos::held_in_use(dir + "/" + c.name), c.held) << c.name;
      EXPECT_EQ(table.held(c.name), c.held) << c.name;
    }
  }
  ::close(holder);  // the hold goes with the descriptor
  EXPECT_FALSE(dos::HeldFiles(dir).held("held.dbf"));
}

// A held file in a directory that was never marked (held some other way
// than by hold_in_use) is passed over: only hold_in_use marks.
TEST(FileShare, AnUnmarkedDirectoryHoldsNone) {
  harness::Drive drive;
  drive.write_file("E/locked.dbf", "x");
  const std::string dir = drive.host("E");
  int fd = ::open((dir + "/locked.dbf").c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_EQ(flock(fd, LOCK_SH), 0);
  EXPECT_TRUE(dos::held_in_use(dir + "/locked.dbf"));
  EXPECT_FALSE(dos::HeldFiles(dir).held("locked.dbf")) << "the directory was looked at file by file";
  ::close(fd);
}

}  // namespace
