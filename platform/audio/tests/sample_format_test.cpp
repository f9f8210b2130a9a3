// Cutting rendered samples to the device's container and depth.
#include <gtest/gtest.h>

#include "sample_format.h"

namespace {

using audio::SampleFormat;

struct ConvertCase {
  int bits;
  int volume;
  int16_t in;
  int expected;  // the stored byte, or the 16-bit word
};

TEST(ConvertSamples, DepthAndVolume) {
  const ConvertCase cases[] = {
      {16, 100, 12345, 12345},  {16, 100, -32768, -32768}, {16, 50, 1001, 500},
      {16, 50, -1001, -500},    {16, 0, 30000, 0},         {12, 100, 0x1234, 0x1230},
      {12, 100, -1, -16},       {8, 100, 0, 0x80},         {8, 100, 32767, 0xFF},
      {8, 100, -32768, 0x00},   {8, 100, 0x1234, 0x92},    {8, 100, -1, 0x7F},
      {6, 100, 0x1234, 0x90},   {1, 100, 100, 0x80},       {1, 100, -100, 0x00},
      {8, 0, -32768, 0x80},
  };
  for (const ConvertCase& c : cases) {
    SampleFormat f{22050, 1, c.bits};
    uint8_t out[2] = {0xAA, 0xAA};
    audio::convert_samples(&c.in, 1, f, c.volume, out);
    int got = f.container_bytes() == 1 ? out[0] : int16_t(out[0] | out[1] << 8);
    EXPECT_EQ(got, c.expected) << "bits " << c.bits << " volume " << c.volume << " in " << c.in;
  }
}

TEST(SampleFormat, ContainerAndSilence) {
  EXPECT_EQ((SampleFormat{22050, 2, 8}.frame_bytes()), 2);
  EXPECT_EQ((SampleFormat{44100, 2, 16}.frame_bytes()), 4);
  EXPECT_EQ((SampleFormat{11025, 1, 6}.frame_bytes()), 1);
  EXPECT_EQ(audio::silence_byte({22050, 1, 8}), 0x80);
  EXPECT_EQ(audio::silence_byte({22050, 1, 16}), 0);
  EXPECT_FALSE((SampleFormat{22050, 3, 8}.valid()));
  EXPECT_FALSE((SampleFormat{100, 1, 8}.valid()));
  EXPECT_FALSE((SampleFormat{22050, 1, 0}.valid()));
}

}  // namespace
