// Device names as the target of a command: "copy X CON" shows the file,
// the printer and serial ports (none here) refuse the write, and no file
// ever takes a device's name, in any directory, with any extension.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "doscmd_run.h"
#include "harness.h"

namespace {

using harness::Drive;
using doscmd_test::commands;
using doscmd_test::screen_has;

int rows_reading(const harness::Result& r, const std::string& text) {
  int n = 0;
  for (int row = 0; row < 25; ++row) {
    std::string s = r.row_text(row);
    s.erase(s.find_last_not_of(' ') + 1);
    n += s == text;
  }
  return n;
}

// The whole file goes through the ANSI stream: its colours work, and a byte
// 26 stops nothing (a copy to a device is binary).
TEST(DeviceNames, CopyToTheConsoleShowsTheWholeFile) {
  const char* targets[] = {"con", "CON", "con.txt", "sub\\con", "\\P\\SUB\\Con.Dat"};
  for (const char* target : targets) {
    Drive d;
    d.write_file("P/a.ans", std::string("before \x1b[1;31mred") + '\x1a' + " after the marker\x1b[0m\r\n");
    d.make_dir("P/SUB");
    std::string line = std::string("copy a.ans ") + target;
    auto r = commands(d, {line}, {.start_dir = "\\P"});
    EXPECT_TRUE(screen_has(r, "before red")) << line;
    EXPECT_TRUE(screen_has(r, "after the marker")) << line;
    EXPECT_FALSE(screen_has(r, "[1;31m")) << line;
    EXPECT_EQ(rows_reading(r, "        1 file(s) copied"), 1) << line;
    EXPECT_EQ(d.list("P"), (std::vector<std::string>{"SUB", "a.ans"})) << line;
    EXPECT_EQ(d.list("P/SUB"), std::vector<std::string>{}) << line;
  }
  // Every file a wildcard finds, each whole.
  Drive d;
  d.write_file("P/one.txt", "first file\r\n");
  d.write_file("P/two.txt", "second file\r\n");
  auto r = commands(d, {"copy *.txt con"}, {.start_dir = "\\P"});
  EXPECT_TRUE(screen_has(r, "first file"));
  EXPECT_TRUE(screen_has(r, "second file"));
  EXPECT_EQ(rows_reading(r, "        2 file(s) copied"), 1);
  EXPECT_EQ(d.list("P"), (std::vector<std::string>{"one.txt", "two.txt"}));
}

TEST(DeviceNames, DevicesWithoutHardwareRefuseTheWriteAndMakeNoFile) {
  struct Case { const char* line; const char* message; };
  const Case cases[] = {
      {"copy a.txt prn", "Write fault error writing device PRN"},
      {"copy a.txt PRN.TXT", "Write fault error writing device PRN"},
      {"copy a.txt lpt1", "Write fault error writing device LPT1"},
      {"copy a.txt sub\\lpt3.doc", "Write fault error writing device LPT3"},
      {"copy a.txt aux", "Write fault error writing device AUX"},
      {"copy a.txt com1", "Write fault error writing device COM1"},
      {"copy *.txt Com4", "Write fault error writing device COM4"},
      {"copy a.txt clock$", "Write fault error writing device CLOCK$"},
  };
  for (const Case& c : cases) {
    Drive d;
    d.write_file("P/a.txt", "some text");
    d.write_file("P/b.txt", "more text");
    d.make_dir("P/SUB");
    auto r = commands(d, {c.line}, {.start_dir = "\\P"});
    EXPECT_EQ(rows_reading(r, c.message), 1) << c.line << " (said once, even for many files)";
    EXPECT_EQ(rows_reading(r, "        0 file(s) copied"), 1) << c.line;
    EXPECT_FALSE(screen_has(r, "some text")) << c.line;
    EXPECT_EQ(d.list("P"), (std::vector<std::string>{"SUB", "a.txt", "b.txt"})) << c.line;
    EXPECT_EQ(d.list("P/SUB"), std::vector<std::string>{}) << c.line;
  }
}

// A name a wildcard makes can be a device's too; a host file may carry
// one: copied into a directory, it goes to the device, not to a file.
TEST(DeviceNames, ANameAPatternMakesIsADeviceToo) {
  Drive d;
  d.write_file("P/aux.b", "from the host");
  d.write_file("P/one.b", "one\r\n");
  d.make_dir("T");
  auto r = commands(d, {"copy *.b \\T"}, {.start_dir = "\\P"});
  EXPECT_TRUE(screen_has(r, "Write fault error writing device AUX"));
  EXPECT_EQ(d.list("T"), std::vector<std::string>{});
  r = commands(d, {"copy one.b con.*"}, {.start_dir = "\\P"});
  EXPECT_TRUE(screen_has(r, "one"));
  EXPECT_EQ(rows_reading(r, "        1 file(s) copied"), 1);
  EXPECT_EQ(d.list("P"), (std::vector<std::string>{"aux.b", "one.b"}));
}

// ren, md, del, type and if exist with device names; nothing on the disk
// changes, and the null device keeps working as before.
TEST(DeviceNames, NoFileIsRenamedOrMadeToADeviceName) {
  struct Case { const char* line; const char* message; };
  const Case cases[] = {
      {"ren a.txt con", "Duplicate file name or file not found"},
      {"ren a.txt PRN.TXT", "Duplicate file name or file not found"},
      {"ren a.txt lpt1.*", "Duplicate file name or file not found"},
      {"ren *.txt nul.*", "Duplicate file name or file not found"},
      {"md com2", "Unable to create directory"},
      {"md aux.dir", "Unable to create directory"},
  };
  for (const Case& c : cases) {
    Drive d;
    d.write_file("P/a.txt", "a");
    auto r = commands(d, {c.line}, {.start_dir = "\\P"});
    EXPECT_TRUE(screen_has(r, c.message)) << c.line;
    EXPECT_EQ(d.list("P"), std::vector<std::string>{"a.txt"}) << c.line;
    EXPECT_EQ(d.read_file("P/a.txt"), "a") << c.line;
  }
  Drive d;
  d.write_file("P/a.txt", "a");
  d.make_dir("P/SUB");
  auto r = commands(d, {"type nul", "copy a.txt nul", "copy a.txt sub\\nul.txt", "if exist con echo con-there",
                        "if exist sub\\nul echo sub-is-a-dir", "if exist a.txt\\nul echo wrong"},
                    {.start_dir = "\\P"});
  EXPECT_EQ(rows_reading(r, "        1 file(s) copied"), 2);
  EXPECT_TRUE(screen_has(r, "con-there"));
  EXPECT_TRUE(screen_has(r, "sub-is-a-dir"));
  EXPECT_FALSE(screen_has(r, "wrong"));
  EXPECT_EQ(d.list("P"), (std::vector<std::string>{"SUB", "a.txt"}));
  EXPECT_EQ(d.list("P/SUB"), std::vector<std::string>{});
}

}  // namespace
