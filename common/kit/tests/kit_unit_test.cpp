// The kit's arithmetic: the clock-seeded draw and the palette.
#include <gtest/gtest.h>

#include "common/segment/clock.h"
#include "common/kit/kit.h"

namespace {

pack_clock::TimeOfDay g_time;
pack_clock::TimeOfDay fixed() { return g_time; }

TEST(ClockRandom, FollowsTheGenerator) {
  pack_clock::set_source(fixed);
  g_time = {13, 45, 7, 12};
  uint32_t seed = (13 * 256 + 45) | ((7u * 256 + 12) << 16);
  seed = seed * 134775813u + 1u;
  EXPECT_EQ(ClockRandom(6), static_cast<uint32_t>((uint64_t(seed) * 6) >> 32));
  for (int h = 0; h < 24; h += 5)
    for (int hs = 0; hs < 100; hs += 7) {
      g_time = {h, 59 - h, hs % 60, hs};
      EXPECT_EQ(ClockRandom(1), 0u);
      EXPECT_LT(ClockRandom(65535), 65535u);
      EXPECT_LT(ClockRandom(8), 8u);
    }
  pack_clock::set_source(nullptr);
}

TEST(PickPalette, InvariantsWithBothDrawsInOneClockStep) {
  pack_clock::set_source(fixed);
  int seen_hue[6] = {};
  for (int s = 0; s < 60; ++s)
    for (int hs = 0; hs < 100; ++hs) {
      g_time = {10, 30, s, hs};
      PickPalette();
      ASSERT_GE(Palette.hue, 1);
      ASSERT_LE(Palette.hue, 5);
      EXPECT_EQ(Palette.colour2, Palette.hue);
      bool a = Palette.colour1 == 8 && Palette.colour3 == Palette.hue + 8;
      bool b = Palette.colour3 == 8 && Palette.colour1 == Palette.hue + 8;
      EXPECT_TRUE(a || b);
      // Same seed for both draws: low hues come with r = 1, high with r = 2.
      if (Palette.hue <= 2) {
        EXPECT_EQ(Palette.colour1, 8);
      }
      if (Palette.hue >= 4) {
        EXPECT_EQ(Palette.colour3, 8);
      }
      ++seen_hue[Palette.hue];
    }
  for (int h = 1; h <= 5; ++h) EXPECT_GT(seen_hue[h], 0) << h;
  pack_clock::set_source(nullptr);
}

TEST(CommandText, CutAt127) {
  CommandText t(std::string(130, 'x'));
  EXPECT_EQ(t.size(), 127u);
  t = "abc";
  t += std::string(200, 'y');
  EXPECT_EQ(t.size(), 127u);
  EXPECT_EQ(t.view().substr(0, 4), "abcy");
}

}  // namespace
