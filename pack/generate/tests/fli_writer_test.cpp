// The FLI encoder against FFmpeg's decoder: every frame of a set of
// sequences (noise, small changes, palette changes alone, still frames,
// long runs and far skips) must decode to exactly the pixels drawn.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "fli_writer.h"
#include "paint.h"
#include "test_tools.h"

namespace {

using images::FliFrame;

std::vector<FliFrame> sequence(int kind) {
  art::Rng rng(uint32_t(kind) + 5);
  FliFrame f;
  for (int i = 0; i < 256; ++i) f.palette[i] = {uint8_t(i), uint8_t(255 - i), uint8_t((i * 7) & 0xFF)};
  for (int y = 0; y < 200; ++y)
    for (int x = 0; x < 320; ++x) f.image.at(x, y) = uint8_t(kind == 0 ? rng.range(0, 255) : (x / 40 + y / 25) * 9);
  std::vector<FliFrame> v = {f};
  for (int n = 1; n < 6; ++n) {
    FliFrame g = v.back();
    switch (kind) {
      case 0:  // noise: every frame new
        for (auto& p : g.image.pixels()) p = uint8_t(rng.range(0, 255));
        break;
      case 1:  // a few scattered pixels, and one at each far end of a line
        for (int i = 0; i < 40; ++i) g.image.at(rng.range(0, 319), rng.range(0, 199)) = uint8_t(rng.range(0, 255));
        g.image.at(0, 50) = 1;
        g.image.at(319, 50) = 2;
        break;
      case 2:  // the palette alone
        for (int i = 10; i < 20; ++i) g.palette[i] = {uint8_t(n * 40), 0, 0};
        break;
      case 3:  // nothing at all
        break;
      case 4:  // long runs of one colour, wider than a packet holds
        for (int y = 60; y < 70; ++y)
          for (int x = 0; x < 320; ++x) g.image.at(x, y) = uint8_t(n * 30);
        break;
    }
    v.push_back(g);
  }
  return v;
}

std::string decoded_rgb(const std::string& fli_bytes) {
  std::string path = ::testing::TempDir() + "/fli_writer_test_" + std::to_string(getpid()) + ".fli";
  std::ofstream(path, std::ios::binary) << fli_bytes;
  auto out = testing_tools::run("ffmpeg -v error -f flic -i " + testing_tools::shell_quoted(path) +
                                " -f rawvideo -pix_fmt rgb24 - 2>/dev/null");
  std::filesystem::remove(path);
  return out.out;
}

class FliAgainstFfmpeg : public ::testing::TestWithParam<int> {};

TEST_P(FliAgainstFfmpeg, EveryFrameDecodesToItsPixels) {
  auto frames = sequence(GetParam());
  std::string rgb = decoded_rgb(images::write_fli(frames, 5));
  constexpr size_t kFrame = 320 * 200 * 3;
  ASSERT_EQ(rgb.size(), frames.size() * kFrame);
  for (size_t n = 0; n < frames.size(); ++n)
    for (int y = 0; y < 200; ++y)
      for (int x = 0; x < 320; ++x) {
        images::Colour want = frames[n].palette[frames[n].image.at(x, y)];
        const char* got = &rgb[n * kFrame + size_t(y * 320 + x) * 3];
        // Six bits a component: FFmpeg widens them back, within 3.
        ASSERT_NEAR(uint8_t(got[0]), want.r, 3) << "frame " << n << " at " << x << "," << y;
        ASSERT_NEAR(uint8_t(got[1]), want.g, 3) << "frame " << n << " at " << x << "," << y;
        ASSERT_NEAR(uint8_t(got[2]), want.b, 3) << "frame " << n << " at " << x << "," << y;
      }
}

std::string sequence_name(const ::testing::TestParamInfo<int>& p) {
  static const char* kNames[] = {"noise", "scattered", "palette_only", "still", "long_runs"};
  return kNames[p.param];
}

INSTANTIATE_TEST_SUITE_P(Sequences, FliAgainstFfmpeg, ::testing::Values(0, 1, 2, 3, 4), sequence_name);

TEST(FliWriter, HeaderAndFrameLayout) {
  auto frames = sequence(3);
  std::string f = images::write_fli(frames, 5);
  auto u16 = [&](size_t at) { return unsigned(uint8_t(f[at])) | unsigned(uint8_t(f[at + 1])) << 8; };
  auto u32 = [&](size_t at) { return u16(at) | u16(at + 2) << 16; };
  EXPECT_EQ(u32(0), f.size());
  EXPECT_EQ(u16(4), 0xAF11u);
  EXPECT_EQ(u16(6), frames.size());
  EXPECT_EQ(u16(8), 320u);
  EXPECT_EQ(u16(10), 200u);
  EXPECT_EQ(u16(16), 5u);
  // The first frame: a colour chunk (11) and a BRUN (15); a still frame
  // after it has no chunks at all.
  size_t first = 128;
  EXPECT_EQ(u16(first + 4), 0xF1FAu);
  EXPECT_EQ(u16(first + 6), 2u);
  EXPECT_EQ(u16(first + 16 + 4), unsigned(images::kFliColor));
  size_t second = first + u32(first);
  EXPECT_EQ(u16(second + 6), 0u);
  EXPECT_EQ(u32(second), 16u);
}

TEST(FliWriter, RefusesOtherSizes) {
  std::vector<FliFrame> frames(1);
  frames[0].image = images::Indexed(640, 480);
  EXPECT_THROW(images::write_fli(frames, 5), std::invalid_argument);
  EXPECT_THROW(images::write_fli({}, 5), std::invalid_argument);
}

}  // namespace
