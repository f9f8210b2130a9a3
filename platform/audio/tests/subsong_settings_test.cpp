// Subsongs and render settings against the peers: a module of three songs
// plays all of them as openmpt123 does; each setting equals openmpt123's
// option byte for byte; the Amiga resampler equals libopenmpt's own render
// with its ctl and changes a four-channel ProTracker module.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdio>
#include <libopenmpt/libopenmpt.hpp>

#include "harness.h"
#include "module_engine.h"
#include "peer_render.h"
#include "render_settings.h"
#include "test_module.h"

namespace {

using audio_test::WavFile;

std::string command_output(const std::string& command) {
  std::string out;
  if (std::FILE* p = ::popen(command.c_str(), "r")) {
    char buf[4096];
    std::size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
    ::pclose(p);
  }
  return out;
}

// PACK_AUDIO_* set for the life of the object.
class Setting {
 public:
  Setting(const std::string& name, const std::string& value) : name_(name) {
    ::setenv(name.c_str(), value.c_str(), 1);
  }
  ~Setting() { ::unsetenv(name_.c_str()); }

 private:
  std::string name_;
};

std::size_t first_difference(const WavFile& a, const WavFile& b) {
  const std::size_t n = std::min(a.data.size(), b.data.size());
  for (std::size_t i = 0; i < n; ++i)
    if (a.data[i] != b.data[i]) return i;
  return a.data.size() == b.data.size() ? std::string::npos : n;
}

TEST(Subsongs, ThreeSongsPlayInOrderAsOpenmpt123Does) {
  audio_test::TempDir dir;
  dir.write("three.it", audio_test::write_it(audio_test::three_song_module()));
  const std::string module = dir.file("three.it");
  // The peer sees three subsongs in the file.
  EXPECT_NE(command_output("openmpt123 --info '" + module + "' 2>&1").find("Subsongs...: 3"),
            std::string::npos);

  WavFile peer, ours;
  std::string error;
  ASSERT_TRUE(audio_test::peer_render(module, 48000, 2, peer, &error)) << error;
  ASSERT_TRUE(audio_test::our_render(module, {48000, 2, 16}, dir.file("ours.wav"), ours, &error)) << error;
  EXPECT_EQ(first_difference(ours, peer), std::string::npos)
      << ours.frames() << " frames against " << peer.frames();
  // The whole of it: longer than the first song alone (32 rows of 6 ticks).
  EXPECT_GT(ours.frames(), std::size_t(48000 * 3.84 * 4));

  auto engine = audio::ModuleEngine::load(module, &error);
  ASSERT_NE(engine, nullptr) << error;
  EXPECT_EQ(engine->info().subsongs, 3);
  EXPECT_EQ(engine->info().subsong_orders, (std::vector<int>{0, 2, 4}));
  EXPECT_NEAR(engine->info().duration, 3.84 + 5.76 + 7.68, 0.01);
}

TEST(Subsongs, PositionSaysWhichAndSelectingOneGoesOnToTheNext) {
  audio_test::TempDir dir;
  dir.write("three.it", audio_test::write_it(audio_test::three_song_module()));
  std::string error;
  auto engine = audio::ModuleEngine::load(dir.file("three.it"), &error);
  ASSERT_NE(engine, nullptr) << error;
  engine->set_looping(false);
  std::vector<int16_t> block(2 * 1024);
  auto play = [&](double seconds) {
    std::size_t frames = 0;
    while (frames < seconds * 48000) {
      const std::size_t n = engine->render({48000, 2, 16}, block.data(), 1024);
      frames += n;
      if (n < 1024) break;
    }
    return frames;
  };
  // All in order: the subsong follows the order playing.
  play(1);
  EXPECT_EQ(engine->position().subsong, 0);
  play(4);
  EXPECT_EQ(engine->position().order, 2);
  EXPECT_EQ(engine->position().subsong, 1);
  // Selecting the last plays it from its start, then the song ends. The
  // library ends the last thing it plays with a tenth of a second of fade.
  constexpr double kTail = 0.1;
  engine->select_subsong(2);
  EXPECT_EQ(engine->position().order, 4);
  EXPECT_EQ(engine->position().subsong, 2);
  EXPECT_NEAR(play(60) / 48000.0, 7.68 + kTail, 0.03);
  // Selecting the first goes on through the second and the third, each
  // straight after the one before, without the fade between them.
  engine->select_subsong(0);
  EXPECT_NEAR(play(60) / 48000.0, 3.84 + 5.76 + 7.68 + kTail, 0.03);

  EXPECT_EQ(audio::subsong_of_order({0, 2, 4}, 3), 1);
  EXPECT_EQ(audio::subsong_of_order({0, 2, 4}, 9), 2);
  EXPECT_EQ(audio::subsong_of_order({0, 5, 2}, 3), 2);
}

// Each setting through the WAV sink against openmpt123's option, the values
// spread over the corpus modules.
struct SettingCase {
  const char* module;
  const char* variable;
  const char* value;
  const char* option;
};

class SettingAgainstPeer : public testing::TestWithParam<SettingCase> {};

TEST_P(SettingAgainstPeer, EqualsOpenmpt123ByteForByte) {
  const SettingCase& c = GetParam();
  const std::string module = audio_test::corpus_module(c.module);
  Setting setting(c.variable, c.value);
  WavFile peer, ours, plain;
  std::string error;
  ASSERT_TRUE(audio_test::peer_render(module, 48000, 2, peer, &error, std::string(c.option) + " " + c.value)) << error;
  audio_test::TempDir dir;
  ASSERT_TRUE(audio_test::our_render(module, {48000, 2, 16}, dir.file("ours.wav"), ours, &error)) << error;
  EXPECT_EQ(first_difference(ours, peer), std::string::npos) << ours.frames() << " against " << peer.frames();
  // And the setting is heard: the peer's default differs.
  ASSERT_TRUE(audio_test::peer_render(module, 48000, 2, plain, &error)) << error;
  EXPECT_NE(first_difference(plain, peer), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(
    Corpus, SettingAgainstPeer,
    testing::Values(SettingCase{"ode2ptk.mod", "PACK_AUDIO_FILTER", "1", "--filter"},
                    SettingCase{"roadblas.xm", "PACK_AUDIO_FILTER", "2", "--filter"},
                    SettingCase{"Gidion_Graveland.mod", "PACK_AUDIO_FILTER", "4", "--filter"},
                    SettingCase{"lind.mod", "PACK_AUDIO_STEREO", "0", "--stereo"},
                    SettingCase{"inside_out.s3m", "PACK_AUDIO_STEREO", "50", "--stereo"},
                    SettingCase{"ode2ptk.mod", "PACK_AUDIO_STEREO", "200", "--stereo"},
                    SettingCase{"roadblas.xm", "PACK_AUDIO_RAMPING", "0", "--ramping"},
                    SettingCase{"lind.mod", "PACK_AUDIO_RAMPING", "5", "--ramping"},
                    SettingCase{"Gidion_Graveland.mod", "PACK_AUDIO_RAMPING", "10", "--ramping"}),
    [](const auto& param_info) {
      std::string s = std::string(param_info.param.variable).substr(11) + "_" + param_info.param.value + "_" + param_info.param.module;
      for (char& ch : s)
        if (!isalnum(static_cast<unsigned char>(ch))) ch = '_';
      return s;
    });

// libopenmpt alone with the ctl set, in the player's blocks and without dither.
std::vector<uint8_t> library_render(const std::string& path, bool amiga) {
  const std::string bytes = harness::read_file(path);
  openmpt::module module(bytes.data(), bytes.size());
  module.ctl_set_integer("dither", 0);
  module.ctl_set_boolean("render.resampler.emulate_amiga", amiga);
  std::vector<uint8_t> out;
  std::vector<int16_t> block(2 * 1024);
  std::size_t n;
  while ((n = module.read_interleaved_stereo(48000, 1024, block.data())) > 0) {
    const auto* b = reinterpret_cast<const uint8_t*>(block.data());
    out.insert(out.end(), b, b + n * 4);
  }
  return out;
}

TEST(AmigaResampler, EqualsTheLibraryWithItsCtlAndChangesTheSound) {
  const std::string module = audio_test::corpus_module("ode2ptk.mod");
  audio_test::TempDir dir;
  WavFile ours;
  std::string error;
  {
    Setting setting("PACK_AUDIO_AMIGA", "1");
    ASSERT_TRUE(audio_test::our_render(module, {48000, 2, 16}, dir.file("amiga.wav"), ours, &error)) << error;
  }
  const std::vector<uint8_t> with_ctl = library_render(module, true);
  EXPECT_TRUE(ours.data == with_ctl) << ours.data.size() << " against " << with_ctl.size();
  const std::vector<uint8_t> without = library_render(module, false);
  ASSERT_EQ(without.size(), with_ctl.size());
  EXPECT_NE(without, with_ctl);
}

TEST(RenderSettings, EnvironmentValues) {
  struct Case {
    const char *filter, *stereo, *ramping, *amiga;
    audio::RenderSettings expect;
    std::size_t complaints;
  } cases[] = {
      {nullptr, nullptr, nullptr, nullptr, {8, 100, -1, false}, 0},
      {"1", "0", "-1", "1", {1, 0, -1, true}, 0},
      {"4", "200", "10", "0", {4, 200, 10, false}, 0},
      {"3", "201", "11", "2", {8, 100, -1, false}, 4},
      {"8x", "-1", "-2", "yes", {8, 100, -1, false}, 4},
      {"", "", "", "", {8, 100, -1, false}, 0},
  };
  for (const Case& c : cases) {
    std::vector<std::string> complaints;
    EXPECT_TRUE(audio::render_settings_from(c.filter, c.stereo, c.ramping, c.amiga, &complaints) == c.expect)
        << (c.filter ? c.filter : "-");
    EXPECT_EQ(complaints.size(), c.complaints);
  }
  std::vector<std::string> complaints;
  audio::render_settings_from("3", nullptr, nullptr, nullptr, &complaints);
  EXPECT_EQ(complaints, (std::vector<std::string>{"PACK_AUDIO_FILTER=3 is not 1, 2, 4 or 8"}));
  EXPECT_EQ(audio::next_filter_taps(1), 2);
  EXPECT_EQ(audio::next_filter_taps(8), 1);
  EXPECT_EQ(audio::next_stereo_percent(200), 0);
  EXPECT_EQ(audio::next_stereo_percent(100), 125);
  EXPECT_EQ(audio::next_ramping(10), -1);
  EXPECT_EQ(audio::next_ramping(-1), 0);
}

}  // namespace
