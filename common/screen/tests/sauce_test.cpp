// The SAUCE record read whole: its texts, its size, flags and font, its
// comment block, and where the art before it ends.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/screen/sauce.h"

namespace {

std::string sauce_record(const std::string& title, int width, int height, uint8_t flags, int comments) {
  std::string r = "SAUCE00";
  auto field = [&](const std::string& s, std::size_t n) { r += (s + std::string(n, ' ')).substr(0, n); };
  field(title, 35);
  field("an author", 20);
  field("a group", 20);
  field("19940731", 8);
  r += std::string("\x10\x00\x00\x00", 4);
  r += '\x01';  // character
  r += '\x01';  // ANSi
  r += static_cast<char>(width & 0xFF);
  r += static_cast<char>(width >> 8);
  r += static_cast<char>(height & 0xFF);
  r += static_cast<char>(height >> 8);
  r += std::string(4, '\0');
  r += static_cast<char>(comments);
  r += static_cast<char>(flags);
  r += std::string("IBM VGA50") + std::string(13, '\0');
  return r;
}

TEST(Sauce, TheRecordAndItsCommentsAndWhereTheArtEnds) {
  const std::string art = "\x1B[1mhi";
  const std::string comments = "COMNT" + ("first line" + std::string(54, ' ')) + ("second" + std::string(58, ' '));
  const std::string file = art + "\x1A" + comments + sauce_record("A title", 132, 60, 0x05, 2);
  sauce::Record s;
  std::size_t content = 0;
  ASSERT_TRUE(sauce::read(file, s, &content));
  EXPECT_EQ(content, art.size());
  EXPECT_EQ(s.title, "A title");
  EXPECT_EQ(s.author, "an author");
  EXPECT_EQ(s.shown_date(), "1994-07-31");
  EXPECT_EQ(s.width(), 132);
  EXPECT_EQ(s.height(), 60);
  EXPECT_TRUE(s.ice());
  EXPECT_TRUE(s.nine_dots());
  EXPECT_EQ(s.font, "IBM VGA50");
  EXPECT_EQ(s.comments, (std::vector<std::string>{"first line", "second"}));
  // Comments claimed but missing: the record alone, the art up to it.
  const std::string lying = art + "\x1A" + sauce_record("x", 80, 25, 0, 3);
  ASSERT_TRUE(sauce::read(lying, s, &content));
  EXPECT_TRUE(s.comments.empty());
  EXPECT_EQ(content, art.size());
  EXPECT_FALSE(sauce::read(art, s));
  EXPECT_FALSE(sauce::read("SAUCE00", s));
}

}  // namespace
