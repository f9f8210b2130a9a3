// Colour settings: letter codes, "+" and "*", the five pairs and SETCOLOR.
#include "colour_setting.h"

#include <gtest/gtest.h>

namespace {

TEST(ColourSetting, PairsAsAttributes) {
  struct Case {
    const char* pair;
    uint8_t attr;
  };
  const Case cases[] = {
      {"w+/B+", 0x1F},  // "+" anywhere brightens the foreground only
      {"B/W", 0x71},    {"G+/N", 0x0A},  {"N/W", 0x70},   {"W+/N", 0x0F},
      {"W/N", 0x07},    {"W+*/B+", 0x9F}, {"*W+/B", 0x9F}, {"BG/R", 0x43},
      {"gb/r", 0x43},   {"GR+/RB", 0x5E}, {"rg/br", 0x56}, {"RB*/GR", 0xE5},
      {"R", 0x04},      {"/B", 0x10},
  };
  for (const Case& c : cases) EXPECT_EQ(form::parse_colour_pair(c.pair, 0x00), c.attr) << c.pair;
}

TEST(ColourSetting, TheFivePairs) {
  form::ColourSetting s = form::parse_colour_setting("w+/B+,B/W,,,G+/N");
  EXPECT_EQ(s.standard, 0x1F);
  EXPECT_EQ(s.enhanced, 0x71);
  EXPECT_EQ(s.unselected, 0x0A);
  form::ColourSetting menu = form::parse_colour_setting("N/W,W+/N,,,W/N");
  EXPECT_EQ(menu.standard, 0x70);
  EXPECT_EQ(menu.enhanced, 0x0F);
  EXPECT_EQ(menu.unselected, 0x07);
  EXPECT_EQ(form::parse_colour_setting("W/B,GR+/R").unselected, 0x4E) << "no unselected pair: the enhanced one";
}

TEST(ColourSetting, SetColourGivesThePreviousSetting) {
  form::SETCOLOR("w+/B+,B/W,,,G+/N");
  auto previous = form::SETCOLOR("N/W,W+/N,,,W/N");
  EXPECT_EQ(previous.view(), "w+/B+,B/W,,,G+/N");
  EXPECT_EQ(form::colours().standard, 0x70);
  form::SETCOLOR(previous.view());
  EXPECT_EQ(form::colours().standard, 0x1F);
  EXPECT_EQ(form::current_colour_text(), "w+/B+,B/W,,,G+/N");
}

}  // namespace
