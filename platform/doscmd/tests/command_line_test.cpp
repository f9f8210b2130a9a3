// How doscmd reads a line: its kind, the internal command and its
// arguments, a program's name and tail, the words, the "if" forms.
#include "command_line.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using doscmd::Internal;
using doscmd::ParsedLine;
using Kind = ParsedLine::Kind;
using Cond = doscmd::IfCondition::Kind;

struct LineCase {
  const char* line;
  Kind kind;
  Internal command;   // Internal lines
  const char* first;  // Internal: the arguments; Program: the name; DriveChange: the drive
  const char* tail;   // Program lines
};

TEST(CommandLine, KindsOfLines) {
  const LineCase cases[] = {
      {"", Kind::Empty, {}, "", ""},
      {" \t ", Kind::Empty, {}, "", ""},
      {"@", Kind::Empty, {}, "", ""},
      {"@  \r\n", Kind::Empty, {}, "", ""},
      {"c:", Kind::DriveChange, {}, "C", ""},
      {"  D:  ", Kind::DriveChange, {}, "D", ""},
      {"1:", Kind::Program, {}, "1:", ""},
      {"cls", Kind::Internal, Internal::Cls, "", ""},
      {"CLS", Kind::Internal, Internal::Cls, "", ""},
      {"cd dravapp", Kind::Internal, Internal::Cd, "dravapp", ""},
      {"cd..", Kind::Internal, Internal::Cd, "..", ""},
      {"cd\\", Kind::Internal, Internal::Cd, "\\", ""},
      {"chdir\tC:\\P ", Kind::Internal, Internal::Cd, "C:\\P", ""},
      {"dir/w", Kind::Internal, Internal::Dir, "/w", ""},
      {"echo.hello", Kind::Internal, Internal::Echo, ".hello", ""},
      {"echo   two  blanks", Kind::Internal, Internal::Echo, "two  blanks", ""},
      {"@echo off", Kind::Internal, Internal::Echo, "off", ""},
      {"copy+x", Kind::Internal, Internal::Copy, "+x", ""},
      {"REN DRAV.DVK DRAV.EXE", Kind::Internal, Internal::Ren, "DRAV.DVK DRAV.EXE", ""},
      {"erase a.txt", Kind::Internal, Internal::Del, "a.txt", ""},
      {"mkdir x", Kind::Internal, Internal::Md, "x", ""},
      {"rmdir x", Kind::Internal, Internal::Rd, "x", ""},
      {"if exist a del a", Kind::Internal, Internal::If, "exist a del a", ""},
      {"rem del *.* | x", Kind::Internal, Internal::Rem, "del *.* | x", ""},
      {"REM", Kind::Internal, Internal::Rem, "", ""},
      {"remx", Kind::Program, {}, "remx", ""},
      {"cdx", Kind::Program, {}, "cdx", ""},
      {"cd:", Kind::Program, {}, "cd:", ""},
      {"gifs", Kind::Program, {}, "gifs", ""},
      {"gifs  a  b ", Kind::Program, {}, "gifs", "a  b"},
      {"..\\intromod drav.exe ..\\dravmodz\\x.mod -q", Kind::Program, {}, "..\\intromod", "drav.exe ..\\dravmodz\\x.mod -q"},
      {"state.com", Kind::Program, {}, "state.com", ""},
      {"type a.txt | del a.txt", Kind::Internal, Internal::Type, "a.txt | del a.txt", ""},
  };
  for (const LineCase& c : cases) {
    ParsedLine p = doscmd::parse_line(c.line);
    ASSERT_EQ(p.kind, c.kind) << c.line;
    switch (c.kind) {
      case Kind::Empty: break;
      case Kind::DriveChange: EXPECT_EQ(std::string(1, p.drive), c.first) << c.line; break;
      case Kind::Internal:
        EXPECT_EQ(p.command, c.command) << c.line;
        EXPECT_EQ(p.args, c.first) << c.line;
        break;
      case Kind::Program:
        EXPECT_EQ(p.program, c.first) << c.line;
        EXPECT_EQ(p.tail, c.tail) << c.line;
        break;
    }
  }
}

TEST(CommandLine, WordsOfCommandsAndOfPrograms) {
  EXPECT_EQ(doscmd::words(" a,b;c=d  e\tf,,"), (std::vector<std::string>{"a", "b", "c", "d", "e", "f"}));
  EXPECT_TRUE(doscmd::words(" ,;= \t").empty());
  EXPECT_EQ(doscmd::program_arguments("a,b  c=d\t-q"), (std::vector<std::string>{"a,b", "c=d", "-q"}));
  EXPECT_EQ(doscmd::trim(" \tx y \t\r\n"), "x y");
  EXPECT_EQ(doscmd::trim("\r\nx"), "\r\nx") << "CR and LF go at the end only";
}

struct IfCase {
  const char* args;
  Cond kind;
  bool negate;
  const char* operand;  // Exist and ErrorLevel: the operand; Equal: "LEFT|RIGHT"
  const char* command;
};

TEST(CommandLine, IfConditions) {
  const IfCase cases[] = {
      {"exist drav.dbf del drav.dbf", Cond::Exist, false, "drav.dbf", "del drav.dbf"},
      {"not exist un.exe echo missing", Cond::Exist, true, "un.exe", "echo missing"},
      {"NOT EXIST  x\t y z ", Cond::Exist, true, "x", "y z"},
      {"errorlevel 1 echo one", Cond::ErrorLevel, false, "1", "echo one"},
      {"not errorlevel 0 echo zero", Cond::ErrorLevel, true, "0", "echo zero"},
      {"a==a if not b==c echo both", Cond::Equal, false, "a|a", "if not b==c echo both"},
      {"==x echo", Cond::Equal, false, "|x", "echo"},
      {"", Cond::SyntaxError, false, "", ""},
      {"n", Cond::SyntaxError, false, "", ""},
      {"no", Cond::SyntaxError, false, "", ""},
      {"not", Cond::SyntaxError, false, "", ""},
      {"exist", Cond::SyntaxError, false, "", ""},
      {"exist x", Cond::SyntaxError, false, "", ""},
      {"a==a", Cond::SyntaxError, false, "", ""},
      {"a == a echo x", Cond::SyntaxError, false, "", ""},
      {"errorlevel", Cond::SyntaxError, false, "", ""},
  };
  for (const IfCase& c : cases) {
    doscmd::IfCondition got = doscmd::parse_if(c.args);
    ASSERT_EQ(got.kind, c.kind) << c.args;
    if (c.kind == Cond::SyntaxError) continue;
    EXPECT_EQ(got.negate, c.negate) << c.args;
    if (c.kind == Cond::Equal) EXPECT_EQ(std::string(got.left) + "|" + std::string(got.right), c.operand) << c.args;
    else EXPECT_EQ(got.operand, c.operand) << c.args;
    EXPECT_EQ(got.command, c.command) << c.args;
  }
}

}  // namespace
