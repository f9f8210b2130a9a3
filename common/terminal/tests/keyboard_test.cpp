// Terminal bytes to DOS key codes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/dos/dos_keys.h"
#include "common/terminal/keyboard.h"

namespace {

std::vector<int> decode(const std::string& bytes, bool end_with_timeout = true) {
  keyboard::Decoder d;
  std::vector<int> keys;
  auto push = [&keys](int k) { keys.push_back(k); };
  for (unsigned char b : bytes) d.add(b, push);
  if (end_with_timeout) d.timeout(push);
  return keys;
}


struct Case {
  const char* name;
  std::string bytes;
  std::vector<int> keys;
};

const std::vector<Case> kCases = {
    {"letters", "aZ", {'a', 'Z'}},
    {"Enter is 13", "\r", {13}},
    {"Ctrl-C is a key", "\x03", {3}},
    {"Backspace key", "\x7f", {8}},
    {"break key", "\x1c", {keyboard::kBreak}},
    {"arrows", "\x1b[A\x1b[B\x1b[C\x1b[D", {key::Up, key::Down, key::Right, key::Left}},
    {"application arrows", "\x1bOA\x1bOB", {key::Up, key::Down}},
    {"home end", "\x1b[H\x1b[F\x1b[1~\x1b[4~", {key::Home, key::End, key::Home, key::End}},
    {"page keys, ins, del", "\x1b[5~\x1b[6~\x1b[2~\x1b[3~", {key::PgUp, key::PgDn, key::Ins, key::Del}},
    {"ctrl arrows and ctrl-home", "\x1b[1;5D\x1b[1;5C\x1b[1;5H", {key::CtrlLeft, key::CtrlRight, key::CtrlHome}},
    {"shift-tab", "\x1b[Z", {key::ShiftTab}},
    {"function keys", "\x1bOP\x1bOS\x1b[15~\x1b[21~", {key::F1, key::F4, key::F5, key::F10}},
    {"linux console F1", "\x1b[[A", {key::F1}},
    {"lone Esc at the end", "\x1b", {27}},
    {"Esc then a letter", "\x1bq", {27, 'q'}},
    {"Esc Esc", "\x1b\x1b", {27, 27}},
    {"mouse report ignored", "\x1b[<0;10;5Mx", {'x'}},
    {"unknown sequence ignored", "\x1b[99~y", {'y'}},
    {"UTF-8 letter in code page 437", "\xc3\xa9", {0x82}},
    {"UTF-8 with no code page byte", "\xe2\x82\xac!", {'!'}},
    {"control byte cuts a sequence", "\x1b[1\r", {13}},
};

TEST(Keyboard, Cases) {
  for (const auto& c : kCases) EXPECT_EQ(decode(c.bytes), c.keys) << c.name;
}

TEST(Keyboard, EscWaitsForTheTimeout) {
  EXPECT_TRUE(decode("\x1b", false).empty());
  EXPECT_TRUE(decode("\x1b[", false).empty());
}

TEST(Keyboard, OverlongSequenceIsDropped) {
  std::string junk = "\x1b[" + std::string(200, '1') + "~k";
  EXPECT_EQ(decode(junk), std::vector<int>{'k'});
}

}  // namespace

namespace {

// The terminal's answers to the start-up queries: recognised, handed to
// the sink, never keys; keys around them stay keys.
struct Heard {
  keyboard::Answer kind;
  std::string body;
  bool operator==(const Heard&) const = default;
};

class Recorder final : public keyboard::AnswerSink {
 public:
  void answer(keyboard::Answer kind, const uint8_t* body, int length) override {
    heard.push_back({kind, std::string(reinterpret_cast<const char*>(body), static_cast<std::size_t>(length))});
  }
  std::vector<Heard> heard;
};

using A = keyboard::Answer;

struct AnswerCase {
  const char* name;
  std::string bytes;
  std::vector<int> keys;
  std::vector<Heard> answers;
};

const std::vector<AnswerCase> kAnswerCases = {
    {"device attributes with sixel", "\x1b[?62;4;22c", {}, {{A::DeviceAttributes, "?62;4;22"}}},
    {"cursor position below row 1", "\x1b[2;3R", {}, {{A::CursorPosition, "2;3"}}},
    {"on row 1 it is Shift-F3", "\x1b[1;2R", {key::F3}, {}},
    {"cell size report", "\x1b[6;16;8t", {}, {{A::WindowReport, "6;16;8"}}},
    {"version in DCS", "\x1bP>|XTerm(379)\x1b\\", {}, {{A::Version, "XTerm(379)"}}},
    {"kitty graphics", "\x1b_Gi=31;OK\x1b\\", {}, {{A::Graphics, "i=31;OK"}}},
    {"palette entry ended by ST", "\x1b]4;1;rgb:aaaa/0000/0000\x1b\\", {}, {{A::Colour, "1;rgb:aaaa/0000/0000"}}},
    {"palette entry ended by BEL", "\x1b]4;15;rgb:ff/ff/ff\x07", {}, {{A::Colour, "15;rgb:ff/ff/ff"}}},
    {"keys around answers", "a\x1b[?1;2cb\x1bP>|tmux 3.3a\x1b\\\x1b[A", {'a', 'b', key::Up},
     {{A::DeviceAttributes, "?1;2"}, {A::Version, "tmux 3.3a"}}},
    {"a whole batch's answers in a row",
     "\x1b_Gi=31;OK\x1b\\\x1bP>|kitty(0.26.5)\x1b\\\x1b[6;20;10t\x1b]4;0;rgb:0000/0000/0000\x1b\\\x1b[2;2R\x1b[?62;c",
     {},
     {{A::Graphics, "i=31;OK"}, {A::Version, "kitty(0.26.5)"}, {A::WindowReport, "6;20;10"},
      {A::Colour, "0;rgb:0000/0000/0000"}, {A::CursorPosition, "2;2"}, {A::DeviceAttributes, "?62;"}}},
    {"DECRQSS answers, known and not", "\x1bP1$r0;48:2::1:2:3m\x1b\\\x1bP0$r\x1b\\", {},
     {{A::Setting, "0;48:2::1:2:3m"}, {A::Setting, ""}}},
    {"XTGETTCAP answers, had and not", "\x1bP1+r524742=38\x1b\\\x1bP0+r5463\x1b\\", {},
     {{A::Capability, "524742=38"}, {A::NoCapability, "5463"}}},
    {"own colours beside a palette entry", "\x1b]10;rgb:0/0/0\x07\x1b]11;rgb:ffff/ffff/ffff\x1b\\\x1b]4;1;rgb:aa/0/0\x07", {},
     {{A::Foreground, "rgb:0/0/0"}, {A::Background, "rgb:ffff/ffff/ffff"}, {A::Colour, "1;rgb:aa/0/0"}}},
    {"Alt-P then a digit and a letter", "\x1bP1x", {27, 'P', '1', 'x'}, {}},
    {"Alt-] then 1 then a letter", "\x1b]1x", {27, ']', '1', 'x'}, {}},
    // Alt and a letter send ESC and the letter: keys, as before, unless the
    // opening of an answer follows.
    {"Alt-P alone", "\x1bP", {27, 'P'}, {}},
    {"Alt-P then a letter", "\x1bPx", {27, 'P', 'x'}, {}},
    {"Alt-P then '>' then a letter", "\x1bP>x", {27, 'P', '>', 'x'}, {}},
    {"Alt-] alone", "\x1b]", {27, ']'}, {}},
    {"Alt-_ then Esc", "\x1b_\x1b", {27, '_', 27}, {}},
    {"a string broken by a key sequence", "\x1b_Gi=31\x1b[B", {key::Down}, {}},
    {"a cancelled string", "\x1bP>|abc\x18z", {'z'}, {}},
    {"an answer cut short by the timeout is dropped", "\x1bP>|XTe", {}, {}},
};

TEST(KeyboardAnswers, AreRecognisedAndNeverKeys) {
  for (const auto& c : kAnswerCases) {
    keyboard::Decoder d;
    Recorder r;
    d.set_answer_sink(&r);
    std::vector<int> keys;
    auto push = [&keys](int k) { keys.push_back(k); };
    for (unsigned char b : c.bytes) d.add(b, push);
    d.timeout(push);
    EXPECT_EQ(keys, c.keys) << c.name;
    EXPECT_EQ(r.heard, c.answers) << c.name;
    EXPECT_FALSE(d.pending()) << c.name;
  }
}

TEST(KeyboardAnswers, LateAnswersAreDroppedWithoutASink) {
  // After the start-up wait nobody listens: the answers still are no keys.
  for (const auto& c : kAnswerCases) {
    if (c.answers.empty()) continue;
    EXPECT_EQ(decode(c.bytes), c.keys) << c.name;
  }
}

TEST(KeyboardAnswers, ALongAnswerIsCutNotSpilled) {
  keyboard::Decoder d;
  Recorder r;
  d.set_answer_sink(&r);
  std::vector<int> keys;
  auto push = [&keys](int k) { keys.push_back(k); };
  std::string version(300, 'v');
  for (unsigned char b : "\x1bP>|" + version + "\x1b\\k") d.add(b, push);
  EXPECT_EQ(keys, std::vector<int>{'k'});
  ASSERT_EQ(r.heard.size(), 1u);
  EXPECT_EQ(r.heard[0].kind, A::Version);
  EXPECT_GT(r.heard[0].body.size(), 60u);
  EXPECT_EQ(r.heard[0].body, std::string(r.heard[0].body.size(), 'v'));
}

TEST(KeyboardAnswers, DeviceAttributesLongerThanAKeySequence) {
  // Some terminals list twenty attributes; the sentinel must still be seen.
  std::string da = "\x1b[?65;1;2;4;6;9;15;16;17;18;21;22;28;29;52;128;129;130;131;132c";
  keyboard::Decoder d;
  Recorder r;
  d.set_answer_sink(&r);
  std::vector<int> keys;
  for (unsigned char b : da) d.add(b, [&keys](int k) { keys.push_back(k); });
  EXPECT_TRUE(keys.empty());
  ASSERT_EQ(r.heard.size(), 1u);
  EXPECT_EQ(r.heard[0].kind, A::DeviceAttributes);
}

}  // namespace
