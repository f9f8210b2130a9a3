// The WAV sink against openmpt123's own render of the corpus modules: same
// length, same samples. Device depths below 16 bits are compared with the
// peer's 16-bit render cut to the same depth.
#include <gtest/gtest.h>

#include <cmath>

#include "peer_render.h"
#include "sample_format.h"

namespace {

using audio::SampleFormat;
using audio_test::WavFile;

double rms_difference(const std::vector<int16_t>& a, const std::vector<int16_t>& b) {
  double sum = 0;
  std::size_t n = std::min(a.size(), b.size());
  for (std::size_t i = 0; i < n; ++i) sum += double(a[i] - b[i]) * double(a[i] - b[i]);
  return n ? std::sqrt(sum / double(n)) : 0;
}

void expect_same_audio(const WavFile& ours, const WavFile& expected) {
  ASSERT_EQ(ours.frames(), expected.frames());
  ASSERT_GT(ours.frames(), 0u);
  std::size_t first_difference = ours.data.size();
  for (std::size_t i = 0; i < ours.data.size(); ++i)
    if (ours.data[i] != expected.data[i]) {
      first_difference = i;
      break;
    }
  EXPECT_EQ(first_difference, ours.data.size())
      << "first different byte at " << first_difference << " of " << ours.data.size()
      << ", RMS difference " << rms_difference(ours.samples16(), expected.samples16());
}

class CorpusRender : public testing::TestWithParam<std::string> {};

TEST_P(CorpusRender, WavSinkEqualsOpenmpt123) {
  const std::string module = audio_test::corpus_module(GetParam());
  WavFile peer, ours;
  std::string error;
  ASSERT_TRUE(audio_test::peer_render(module, 48000, 2, peer, &error)) << error;
  audio_test::TempDir dir;
  ASSERT_TRUE(audio_test::our_render(module, {48000, 2, 16}, dir.file("out.wav"), ours, &error)) << error;
  EXPECT_EQ(ours.rate, 48000);
  EXPECT_EQ(ours.channels, 2);
  EXPECT_EQ(ours.bits, 16);
  EXPECT_EQ(ours.format_tag, 1);
  expect_same_audio(ours, peer);
}

INSTANTIATE_TEST_SUITE_P(Corpus, CorpusRender, testing::ValuesIn(audio_test::corpus_modules()),
                         [](const auto& param_info) {
                           std::string name = param_info.param;
                           for (char& c : name)
                             if (!isalnum(static_cast<unsigned char>(c))) c = '_';
                           return name;
                         });

// The device profiles' formats: the peer renders at the rate and channels,
// our sink must equal its render cut to the depth.
struct DepthCase {
  SampleFormat format;
};

class DeviceDepth : public testing::TestWithParam<DepthCase> {};

TEST_P(DeviceDepth, EqualsPeerCutToTheDepth) {
  const SampleFormat format = GetParam().format;
  const std::string module = audio_test::corpus_module("ode2ptk.mod");
  WavFile peer, ours;
  std::string error;
  ASSERT_TRUE(audio_test::peer_render(module, format.rate, format.channels, peer, &error)) << error;
  audio_test::TempDir dir;
  ASSERT_TRUE(audio_test::our_render(module, format, dir.file("out.wav"), ours, &error)) << error;
  EXPECT_EQ(ours.rate, format.rate);
  EXPECT_EQ(ours.channels, format.channels);
  EXPECT_EQ(ours.bits, format.container_bytes() * 8);

  // The peer's 16-bit samples cut as the device would.
  std::vector<int16_t> peer16 = peer.samples16();
  WavFile expected = peer;
  expected.bits = ours.bits;
  expected.data.assign(peer16.size() * format.container_bytes(), 0);
  audio::convert_samples(peer16.data(), peer16.size(), format, 100, expected.data.data());
  expect_same_audio(ours, expected);
  // And the cut is no more than the depth's step away from the peer.
  const double step = double(1 << (16 - format.bits));
  EXPECT_LT(rms_difference(ours.samples16(), peer16), step);
}

INSTANTIATE_TEST_SUITE_P(Profiles, DeviceDepth,
                         testing::Values(DepthCase{{22050, 1, 8}}, DepthCase{{22050, 2, 8}},
                                         DepthCase{{11025, 1, 6}}, DepthCase{{44100, 2, 12}}),
                         [](const auto& param_info) {
                           const SampleFormat& f = param_info.param.format;
                           return std::to_string(f.rate) + "Hz_" + std::to_string(f.channels) + "ch_" +
                                  std::to_string(f.bits) + "bit";
                         });

}  // namespace
