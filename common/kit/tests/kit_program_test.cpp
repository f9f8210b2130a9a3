// The kit run as the pack programs run it: a real program, the logging
// interpreter, scripted keys and the screen read back.
#include <gtest/gtest.h>

#include <string>

#include "harness.h"

namespace {

using harness::Drive;
using harness::LoggedLine;

harness::Result probe(const Drive& d, const std::vector<std::string>& args, Drive::Options o = {}) {
  return d.run(harness::bin_path("kit_probe"), o, args);
}

TEST(RunCommand, EmptyLineRunsNothingAndWritesNothing) {
  Drive d;
  auto r = probe(d, {"empty"});
  EXPECT_EQ(r.status, 0);
  EXPECT_TRUE(r.lines.empty());
  EXPECT_EQ(r.text_at(2, 0, 5), "after");
}

TEST(RunCommand, LongTextRunsAsItsFirst127Characters) {
  Drive d;
  auto r = probe(d, {"long"});
  ASSERT_EQ(r.lines.size(), 1u);
  EXPECT_EQ(r.lines[0].line.size(), 127u);
  EXPECT_EQ(r.lines[0].line.substr(0, 6), "echo f");
}

TEST(RunCommand, WithoutComspecEveryCommandSaysSoAndTheProgramGoesOn) {
  Drive d;
  Drive::Options o;
  o.env["COMSPEC"] = "";
  auto r = probe(d, {"commands", "cls", "md x", "ren a b"}, o);
  EXPECT_EQ(r.status, 0);
  for (int row : {0, 2, 4}) EXPECT_EQ(r.text_at(row, 0, 29), "Could not execute COMMAND.COM") << row;
  for (int row : {1, 3, 5}) EXPECT_EQ(r.text_at(row, 0, 10), std::string(10, ' ')) << row;
  EXPECT_EQ(r.screen.row, 6);  // two line breaks after each
  EXPECT_FALSE(d.exists("x"));
}

TEST(RunCommand, WrongComspecIsTheSame) {
  Drive d;
  Drive::Options o;
  o.env["COMSPEC"] = "/nonexistent/command.com";
  auto r = probe(d, {"commands", "cls"}, o);
  EXPECT_EQ(r.text_at(0, 0, 29), "Could not execute COMMAND.COM");
}

TEST(RunCommand, LineBreakOnRow25Scrolls) {
  Drive d;
  auto r = probe(d, {"scroll"});
  EXPECT_EQ(r.text_at(0, 0, 4), "MARK");   // moved up from row 2
  EXPECT_EQ(r.text_at(22, 0, 1), "x");    // echo's line, moved up from row 24
  EXPECT_EQ(r.text_at(24, 0, 3), "row");
}

TEST(RunCommand, DirectoryChangeLastsForLaterLines) {
  Drive d;
  d.make_dir("DRAVPACK/dravapp/sub");
  d.write_file("DRAVPACK/dravapp/here.txt", "here");
  auto r = probe(d, {"commands", "cd dravapp", "type here.txt", "cd sub", "cd..", "cd..", "cd\\"},
                 {.start_dir = "\\DRAVPACK"});
  std::vector<LoggedLine> expected = {
      {"C:\\DRAVPACK", "cd dravapp"},        {"C:\\DRAVPACK\\DRAVAPP", "type here.txt"},
      {"C:\\DRAVPACK\\DRAVAPP", "cd sub"},   {"C:\\DRAVPACK\\DRAVAPP\\SUB", "cd.."},
      {"C:\\DRAVPACK\\DRAVAPP", "cd.."},     {"C:\\DRAVPACK", "cd\\"},
  };
  EXPECT_EQ(r.lines, expected);
  EXPECT_EQ(r.text_at(1, 0, 4), "here");
}

TEST(MenuCursor, MovesWithWrapAndIgnoresOtherKeys) {
  struct Case {
    const char* name;
    std::string keys;
    std::string report;
    int marker_row;  // 0-based row of the marker after the keys
  };
  const Case cases[] = {
      {"up from 1 wraps to 5", "\x1b[A\r", "item 5 select", 15},
      {"down from 5 wraps to 1", "\x1b[A\x1b[B\r", "item 1 select", 7},
      {"down twice", "\x1b[B\x1b[B\x1b", "item 3 leave", 11},
      {"H without the prefix does nothing", "H\x1b[B\x03", "item 2 leave", 9},
      {"right arrow does nothing", "\x1b[C\x1b[D\r", "item 1 select", 7},
  };
  for (const auto& c : cases) {
    Drive d;
    auto r = probe(d, {"menu"}, {.keys = c.keys});
    EXPECT_EQ(r.text_at(24, 0, static_cast<int>(c.report.size())), c.report) << c.name;
    for (int row : {7, 9, 11, 13, 15}) {
      std::string want = row == c.marker_row ? "\xAF\xAF" : "  ";
      EXPECT_EQ(r.text_at(row, 24, 2), want) << c.name << " row " << row;
    }
  }
}

TEST(ReadAnswer, OneTypedLineAnswersManyReads) {
  Drive d;
  // y e s Enter: y, e, s, 13, 10 and no further keyboard read (the next
  // answer would need one, and there is none: the program would end 255).
  auto r = probe(d, {"answers", "5"}, {.keys = "yes\r"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.text_at(24, 0, 16), "121 101 115 13 1");
  auto r2 = probe(d, {"answers", "3"}, {.keys = "y\r"});
  EXPECT_EQ(r2.text_at(24, 0, 10), "121 13 10 ");
  auto r3 = probe(d, {"answers", "6"}, {.keys = "y\r"});
  EXPECT_EQ(r3.status, 255);  // the sixth answer waits for a keyboard that has ended
}

TEST(ReadAnswer, EditingKeys) {
  Drive d;
  struct Case {
    const char* name;
    std::string keys;
    std::string codes;
  };
  const Case cases[] = {
      {"backspace", "ab\x7f" "c\r", "97 99 13 "},
      {"ctrl-s is backspace", "ab\x13" "c\r", "97 99 13 "},
      {"esc drops the line", "xyz\x1b" "k\r", "107 13 10 "},
      {"ctrl-a drops the line", "xyz\x01k\r", "107 13 10 "},
      {"ctrl-f brings the last line back", "abc\rz\x7f\x06\r", "97 98 99 13 10 97 98 99 "},
      {"ctrl-d brings one character", "abc\r\x04\x04\r", "97 98 99 13 10 97 98 13 "},
      {"control keys are ignored", "\x02q\r", "113 13 10 "},
  };
  for (const auto& c : cases) {
    int n = 0;
    for (char ch : c.codes) n += ch == ' ';
    auto r = probe(d, {"answers", std::to_string(n)}, {.keys = c.keys});
    EXPECT_EQ(r.text_at(24, 0, static_cast<int>(c.codes.size())), c.codes) << c.name;
  }
}

// The echo of a typed line goes through the teletype: it wraps at once
// after column 80, and Backspace takes back the character at the end of the
// row above as well.
TEST(ReadLine, EchoWrapsAndBackspaceFollowsItBack) {
  Drive d;
  auto r = probe(d, {"line", "75", "3"}, {.keys = "abcdefghij\x7f\x7f\x7f\x7f\x7f\x7f\x7fXY\r"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.text_at(24, 0, 7), "[abcXY]");
  EXPECT_EQ(r.text_at(2, 74, 6), "abcXY ");
  EXPECT_EQ(r.text_at(3, 0, 5), "     ") << "nothing of the wrapped part is left";
  auto full = probe(d, {"line", "75", "3"}, {.keys = "abcdefgh\r"});
  EXPECT_EQ(full.text_at(2, 74, 6), "abcdef");
  EXPECT_EQ(full.text_at(3, 0, 3), "gh ");
}

TEST(PromptLoop, RejectedCharactersAskAgainWithoutWaiting) {
  Drive d;
  // x Enter gives x, 13 and 10, three rejections, before the keyboard gives n.
  auto r = probe(d, {"prompt"}, {.keys = "x\rn\r", .clock = "10:00:00.00"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.text_at(24, 0, 8), "answer n");
  EXPECT_EQ(r.text_at(9, 29, 26), "Do you have a sound card? ");
}

TEST(BreakKey, EndsTheProgramWith255AndEchoesCaret) {
  Drive d;
  auto r = probe(d, {"menu"}, {.keys = "\x1b[B\x1c\r"});
  EXPECT_EQ(r.status, 255);
  EXPECT_EQ(r.text_at(9, 26, 2), "^C");  // after the marker on row 10
  EXPECT_TRUE(r.lines.empty());
}

}  // namespace
