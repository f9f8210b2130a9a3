// Terminal bytes to DOS key codes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "keyboard.h"

namespace {

// Each call has a new decoder, so no half-read sequence passes from one case to the next. The
// timeout stands for the pause after the last byte, which turns a pending Esc into key 27.
std::vector<int> decode(const std::string& bytes, bool end_with_timeout = true) {
  keyboard::Decoder d;
  std::vector<int> keys;
  auto push = [&keys](int k) { keys.push_back(k); };
  for (unsigned char b : bytes) d.add(b, push);
  if (end_with_timeout) d.timeout(push);
  return keys;
}

constexpr int X = keyboard::kExtended;

struct Case {
  const char* name;
  // Built from a literal, so it ends at the first zero byte; a case holding one needs an explicit
  // length.
  std::string bytes;
  std::vector<int> keys;
};

const std::vector<Case> kCases = {
    {"letters", "aZ", {'a', 'Z'}},
    {"Enter is 13", "\r", {13}},
    {"Ctrl-C is a key", "\x03", {3}},
    {"Backspace key", "\x7f", {8}},
    {"break key", "\x1c", {keyboard::kBreak}},
    {"arrows", "\x1b[A\x1b[B\x1b[C\x1b[D", {X | 72, X | 80, X | 77, X | 75}},
    {"application arrows", "\x1bOA\x1bOB", {X | 72, X | 80}},
    {"home end", "\x1b[H\x1b[F\x1b[1~\x1b[4~", {X | 71, X | 79, X | 71, X | 79}},
    {"page keys, ins, del", "\x1b[5~\x1b[6~\x1b[2~\x1b[3~", {X | 73, X | 81, X | 82, X | 83}},
    {"ctrl arrows and ctrl-home", "\x1b[1;5D\x1b[1;5C\x1b[1;5H", {X | 115, X | 116, X | 119}},
    {"shift-tab", "\x1b[Z", {X | 15}},
    {"function keys", "\x1bOP\x1bOS\x1b[15~\x1b[21~", {X | 59, X | 62, X | 63, X | 68}},
    {"linux console F1", "\x1b[[A", {X | 59}},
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

// The same lone Esc gives 27 in the table, where the timeout follows; here nothing may come out,
// since more bytes could still make it an arrow key.
TEST(Keyboard, EscWaitsForTheTimeout) {
  EXPECT_TRUE(decode("\x1b", false).empty());
  EXPECT_TRUE(decode("\x1b[", false).empty());
}

TEST(Keyboard, OverlongSequenceIsDropped) {
  // None of the 200 digits may come out as keys, and the k after the closing ~ shows that the
  // decoder reads plain letters again.
  std::string junk = "\x1b[" + std::string(200, '1') + "~k";
  EXPECT_EQ(decode(junk), std::vector<int>{'k'});
}

}  // namespace
