// Rules of COMMAND.COM that a batch line or a user sees: several files
// copied onto one name are joined, not written over each other; a
// directory as copy's source means its files; a wildcard copy names each
// file; "if exist" finds files only; rd leaves the current directory; and
// the file a copy writes beside its target is its own, never one there;
// copy's switches (/A text, /B binary, /V, /Y) stand anywhere;
// "echo" alone, "echo on" and "echo off" are about echo, not text; del
// asks before any pattern that matches every file, and "del .." means the
// parent's files; a new name written with a dot at its end ("b.") is
// made without it.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "doscmd_run.h"
#include "harness.h"

namespace fs = std::filesystem;

namespace {

using harness::Drive;
using doscmd_test::commands;
using doscmd_test::screen_has;

std::string trimmed_row(const harness::Result& r, int row) {
  std::string s = r.row_text(row);
  s.erase(s.find_last_not_of(' ') + 1);
  return s;
}

// Several sources onto one name: joined in text mode (each up to its byte
// 26, one 26 at the end), one file copied; a target that is one of the
// sources gives what it held, so nothing is lost.
TEST(CopyRules, SeveralFilesOntoOneNameAreJoined) {
  struct Case { const char* line; const char* target; const char* joined; };
  const Case cases[] = {
      {"copy *.txt all.dat", "P/all.dat", "aaa\r\nbbb\r\nccc\r\n\x1a"},
      {"copy *.txt b.txt", "P/b.txt", "aaa\r\nbbb\r\nccc\r\n\x1a"},       // the target among the sources
      {"copy *.txt \\T\\ALL.DAT", "T/ALL.DAT", "aaa\r\nbbb\r\nccc\r\n\x1a"},  // over a file there
  };
  for (const Case& c : cases) {
    Drive d;
    d.write_file("P/a.txt", "aaa\r\n");
    d.write_file("P/b.txt", std::string("bbb\r\n\x1aSAUCE00 record", 20));
    d.write_file("P/c.txt", "ccc\r\n");
    d.write_file("T/ALL.DAT", "old");
    auto r = commands(d, {c.line}, {.start_dir = "\\P"});
    EXPECT_EQ(d.read_file(c.target), c.joined) << c.line;
    EXPECT_TRUE(screen_has(r, "        1 file(s) copied")) << c.line;
    EXPECT_EQ(d.read_file("P/a.txt"), "aaa\r\n") << c.line;
    EXPECT_EQ(d.read_file("P/c.txt"), "ccc\r\n") << c.line;
    for (const auto& n : d.list("P")) EXPECT_EQ(n.find("copy-tmp"), std::string::npos) << c.line << ": " << n;
  }
}

TEST(CopyRules, SwitchesStandAnywhereAndHoldForTheWholeCopy) {
  const std::string marked = std::string("text\r\n") + '\x1a' + "SAUCE00 after";
  struct Case { const char* line; const char* target; std::string contents; const char* says; };
  const Case cases[] = {
      {"copy a.ans b.ans /a", "P/b.ans", std::string("text\r\n\x1a"), "        1 file(s) copied"},
      {"copy /A a.ans b.ans", "P/b.ans", std::string("text\r\n\x1a"), "        1 file(s) copied"},
      {"copy /a a.ans b.ans /b", "P/b.ans", marked, "        1 file(s) copied"},  // the last counts
      {"copy /v a.ans b.ans", "P/b.ans", marked, "        1 file(s) copied"},
      {"copy /y a.ans b.ans /-y", "P/b.ans", marked, "        1 file(s) copied"},
      {"copy /b *.ans all.dat", "P/all.dat", marked + "second", "        1 file(s) copied"},
      {"copy *.ans all.dat", "P/all.dat", std::string("text\r\n") + "second" + '\x1a', "        1 file(s) copied"},
      {"copy a.ans a.ans /a", "P/a.ans", marked, "File cannot be copied onto itself"},
      {"copy /x a.ans b.ans", "P/b.ans", "", "Invalid switch - /X"},
  };
  for (const Case& c : cases) {
    Drive d;
    d.write_file("P/a.ans", marked);
    d.write_file("P/z.ans", "second");
    auto r = commands(d, {c.line}, {.start_dir = "\\P"});
    EXPECT_TRUE(screen_has(r, c.says)) << c.line;
    if (c.contents.empty()) {
      EXPECT_FALSE(d.exists(c.target)) << c.line;
    } else {
      EXPECT_EQ(d.read_file(c.target), c.contents) << c.line;
    }
    EXPECT_EQ(d.read_file("P/a.ans"), marked) << c.line;
  }
  // To the console: binary unless /A asks for text.
  Drive d;
  d.write_file("P/a.ans", marked);
  auto r = commands(d, {"copy /a a.ans con"}, {.start_dir = "\\P"});
  EXPECT_TRUE(screen_has(r, "text"));
  EXPECT_FALSE(screen_has(r, "SAUCE00"));
  r = commands(d, {"copy /b a.ans con"}, {.start_dir = "\\P"});
  EXPECT_TRUE(screen_has(r, "SAUCE00 after"));
}

// "copy \ZIP" copies the directory's files; a wildcard copy names each
// file as it goes (the source's directory as typed, in capitals).
TEST(CopyRules, ADirectoryAsSourceMeansItsFilesAndEachFileIsNamed) {
  Drive d;
  d.write_file("ZIP/un.dvk", "unpacker");
  d.write_file("ZIP/Readme.Txt", "read me");
  d.make_dir("ZIP/SUB");
  d.make_dir("P");
  auto r = commands(d, {"copy \\zip"}, {.start_dir = "\\P"});
  EXPECT_EQ(d.list("P"), (std::vector<std::string>{"Readme.Txt", "un.dvk"}));
  EXPECT_EQ(d.read_file("P/un.dvk"), "unpacker");
  EXPECT_EQ(trimmed_row(r, 0), "\\ZIP\\README.TXT");
  EXPECT_EQ(trimmed_row(r, 1), "\\ZIP\\UN.DVK");
  EXPECT_EQ(trimmed_row(r, 2), "        2 file(s) copied");

  d.make_dir("T");
  r = commands(d, {"copy ..\\zip\\*.dvk \\T"}, {.start_dir = "\\P"});
  EXPECT_EQ(trimmed_row(r, 0), "..\\ZIP\\UN.DVK");
  EXPECT_EQ(trimmed_row(r, 1), "        1 file(s) copied");
  // One file by its name: no name shown.
  r = commands(d, {"copy un.dvk \\T\\x.dvk"}, {.start_dir = "\\P"});
  EXPECT_EQ(trimmed_row(r, 0), "        1 file(s) copied");
}

// The file written beside an existing target is made new: a link or a
// file that is there by that name is neither followed nor written.
TEST(CopyRules, TheFileWrittenBesideTheTargetIsItsOwn) {
  char tmpl[] = "/tmp/doscmd-beside-XXXXXX";
  std::string outside = mkdtemp(tmpl);
  std::ofstream(outside + "/victim") << "outside file";
  Drive d;
  d.write_file("S/one.b", "new contents");
  d.write_file("T/ONE.B", "old");
  d.write_file("T/two.b.copy-tmp", "a host file of that name");
  d.write_file("S/two.b", "two");
  d.write_file("T/two.b", "old two");
  fs::create_symlink(outside + "/victim", d.host("T/ONE.B.copy-tmp"));
  auto r = commands(d, {"copy *.b \\T"}, {.start_dir = "\\S"});
  EXPECT_TRUE(screen_has(r, "        2 file(s) copied"));
  EXPECT_EQ(d.read_file("T/ONE.B"), "new contents");
  EXPECT_EQ(d.read_file("T/two.b"), "two");
  EXPECT_EQ(d.read_file("T/two.b.copy-tmp"), "a host file of that name");
  EXPECT_EQ(harness::read_file(outside + "/victim"), "outside file");
  fs::remove_all(outside);
}

// "if exist" finds files (a directory is asked for by DIR\NUL); rd leaves
// the current directory, of this drive or by another path to it.
TEST(DosRules, IfExistFindsFilesAndRdKeepsTheCurrentDirectory) {
  Drive d;
  d.write_file("P/a.txt", "a");
  d.make_dir("P/SUB");
  d.make_dir("P/EMPTY");
  struct Case { const char* line; bool says_yes; };
  const Case cases[] = {
      {"if exist a.txt echo yes", true},        {"if exist A.TXT echo yes", true},
      {"if exist sub echo yes", false},         {"if exist sub\\nul echo yes", true},
      {"if exist \\P echo yes", false},         {"if exist *.* echo yes", true},
      {"if not exist sub echo yes", true},      {"if exist s*.* echo yes", false},
  };
  for (const Case& c : cases) {
    auto r = commands(d, {c.line}, {.start_dir = "\\P"});
    EXPECT_EQ(trimmed_row(r, 0) == "yes", c.says_yes) << c.line;
  }
  auto r = commands(d, {"cd empty", "rd \\p\\empty", "rd .", "cd"}, {.start_dir = "\\P"});
  EXPECT_TRUE(screen_has(r, "Attempt to remove current directory - C:\\P\\EMPTY"));
  EXPECT_TRUE(screen_has(r, "C:\\P\\EMPTY"));
  EXPECT_TRUE(d.exists("P/EMPTY"));
  r = commands(d, {"rd empty"}, {.start_dir = "\\P"});
  EXPECT_FALSE(d.exists("P/EMPTY"));
  EXPECT_FALSE(screen_has(r, "Attempt"));
}

TEST(DosRules, DelAsksBeforeEveryPatternThatMatchesAllFiles) {
  struct Case { const char* pattern; bool asks; std::vector<std::string> left; };
  const Case cases[] = {
      {"*.*", true, {}},           {"????????.???", true, {}}, {"*.???", true, {}},
      {"????????.*", true, {}},    {"???*.*", true, {}},        {"?????????.????", true, {}},
      {"???.*", false, {"long.txt", "readme"}}, {"*.t?", false, {"long.txt", "readme", "x.txt"}},
  };
  for (const Case& c : cases) {
    Drive d;
    d.write_file("P/x.txt", "x");
    d.write_file("P/long.txt", "l");
    d.write_file("P/x.to", "t");
    d.write_file("P/readme", "r");
    Drive::Options o;
    o.keys = std::string("del ") + c.pattern + "\rn\rdel " + c.pattern + "\ry\rexit\r";
    o.start_dir = "\\P";
    o.log_commands = false;
    o.timeout_seconds = 20;
    auto r = d.run(harness::bin_path("doscmd"), o);
    EXPECT_EQ(screen_has(r, "All files in directory will be deleted!"), c.asks) << c.pattern;
    EXPECT_EQ(d.list("P"), c.left) << c.pattern;
  }
}

TEST(DosRules, DelOfADirectoryMeansItsFilesAndDotDotIsTheParent) {
  struct Case { const char* line; const char* start; std::vector<std::string> p_left, sub_left; };
  const Case cases[] = {
      {"del ..", "\\P\\SUB", {"SUB"}, {"s.txt"}},
      {"del .", "\\P\\SUB", {"SUB", "p.txt"}, {}},
      {"del sub\\..", "\\P", {"SUB"}, {"s.txt"}},
      {"del sub", "\\P", {"SUB", "p.txt"}, {}},
      {"del \\p\\sub\\", "\\", {"SUB", "p.txt"}, {}},
  };
  for (const Case& c : cases) {
    Drive d;
    d.write_file("P/p.txt", "p");
    d.write_file("P/SUB/s.txt", "s");
    Drive::Options o;
    o.keys = std::string(c.line) + "\ry\rexit\r";
    o.start_dir = c.start;
    o.log_commands = false;
    o.timeout_seconds = 20;
    auto r = d.run(harness::bin_path("doscmd"), o);
    EXPECT_TRUE(screen_has(r, "All files in directory will be deleted!")) << c.line;
    EXPECT_EQ(d.list("P"), c.p_left) << c.line;
    EXPECT_EQ(d.list("P/SUB"), c.sub_left) << c.line;
  }
}

// A wildcard copy onto the files themselves stops at the first, as DOS's did.
TEST(CopyRules, ACopyOntoItselfSaysSoOnce) {
  Drive d;
  d.write_file("P/a.txt", "a");
  d.write_file("P/b.txt", "b");
  auto r = commands(d, {"copy *.txt"}, {.start_dir = "\\P"});
  EXPECT_EQ(trimmed_row(r, 0), "A.TXT");
  EXPECT_EQ(trimmed_row(r, 1), "File cannot be copied onto itself");
  EXPECT_EQ(trimmed_row(r, 2), "        0 file(s) copied");
  EXPECT_EQ(d.read_file("P/a.txt"), "a");
  EXPECT_EQ(d.read_file("P/b.txt"), "b");
}

TEST(DosRules, ANewNameEndingInADotIsMadeWithoutIt) {
  struct Case { const char* line; std::vector<std::string> listed; };
  const Case cases[] = {
      {"md new.", {"a.txt", "new"}},
      {"copy a.txt b.", {"a.txt", "b"}},
      {"ren a.txt c.", {"c"}},
  };
  for (const Case& c : cases) {
    Drive d;
    d.write_file("P/a.txt", "contents");
    auto r = commands(d, {c.line, "if exist b echo b-found"}, {.start_dir = "\\P"});
    EXPECT_EQ(d.list("P"), c.listed) << c.line;
    if (std::string(c.line).find("b.") != std::string::npos) {
      EXPECT_TRUE(screen_has(r, "b-found")) << c.line;
    }
  }
}

// Lines written by each command, in order, as the rows show them.
TEST(DosRules, EchoTellsAndSetsItsStateAndEchoOffHidesThePrompt) {
  Drive d;
  struct Case { std::vector<std::string> lines; std::vector<std::string> rows; };
  const Case cases[] = {
      {{"echo"}, {"ECHO is off"}},
      {{"@echo off", "echo"}, {"ECHO is off"}},
      {{"echo.", "echo.hello", "echo two  words"}, {"", "hello", "two  words"}},
      {{"echo offer", "echo on."}, {"offer", "on."}},
  };
  for (const Case& c : cases) {
    // Each line by itself, in one interpreter at the prompt, so the state lasts.
    std::string keys = "echo off\r";
    for (const auto& l : c.lines) keys += l + "\r";
    keys += "exit\r";
    Drive::Options o;
    o.keys = keys;
    o.log_commands = false;
    o.timeout_seconds = 20;
    auto r = d.run(harness::bin_path("doscmd"), o);
    // Rows: the first prompt with "echo off", then (no prompts) each typed
    // line followed by what it wrote.
    std::vector<std::string> rows;
    for (int row = 0; row < 25; ++row) rows.push_back(trimmed_row(r, row));
    std::size_t at = 1;
    ASSERT_EQ(rows[at], "C:\\>echo off") << c.lines[0];
    ++at;
    std::size_t expected = 0;
    for (const auto& l : c.lines) {
      ASSERT_EQ(rows[at++], l) << "typed, without a prompt before it";
      if (l == "echo off" || l == "@echo off" || l == "ECHO ON") continue;
      ASSERT_LT(expected, c.rows.size());
      EXPECT_EQ(rows[at++], c.rows[expected++]) << l;
    }
    EXPECT_EQ(expected, c.rows.size());
    EXPECT_EQ(rows[at], "exit");
  }
  // "echo on" brings the prompt back; "echo" alone says so.
  // A line sent by the pack is an interpreter of its own: echo is on.
  auto r = commands(d, {"@echo off", "echo"});
  EXPECT_EQ(trimmed_row(r, 0), "") << "@echo off writes nothing (the kit's line break follows)";
  EXPECT_EQ(trimmed_row(r, 1), "ECHO is on");
  Drive::Options o;
  o.keys = "echo off\recho on\recho\rexit\r";
  o.log_commands = false;
  o.timeout_seconds = 20;
  r = d.run(harness::bin_path("doscmd"), o);
  EXPECT_TRUE(screen_has(r, "C:\\>echo")) << r.row_text(3);
  EXPECT_TRUE(screen_has(r, "ECHO is on"));
  EXPECT_TRUE(screen_has(r, "C:\\>exit"));
}

}  // namespace
