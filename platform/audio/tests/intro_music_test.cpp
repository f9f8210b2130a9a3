// The intro player's music: vpreg.cfg's device gives the format the music is
// played in; a missing cfg or music file gives one note.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <thread>

#include "intro_music.h"
#include "notes.h"
#include "wav_file.h"

namespace {

std::vector<std::string> g_notes;
void keep_note(std::string_view line) { g_notes.emplace_back(line); }

class IntroMusicTest : public testing::Test {
 protected:
  void SetUp() override {
    g_notes.clear();
    audio::set_note_sink(keep_note);
    saved_ = std::filesystem::current_path();
    std::filesystem::current_path(dir_.path());
    setenv("PACK_AUDIO", ("wav:" + dir_.file("intro.wav")).c_str(), 1);
    // The pack's intro music is a module under another name.
    std::filesystem::copy_file(audio_test::corpus_module("ode2ptk.mod"), dir_.file("DRAVTRO.MUS"));
  }
  void TearDown() override {
    std::filesystem::current_path(saved_);
    unsetenv("PACK_AUDIO");
    audio::set_note_sink(nullptr);
  }
  audio_test::WavFile played(audio::IntroMusic& music) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!music.finished() && std::chrono::steady_clock::now() < deadline)
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_TRUE(music.finished());
    music.stop();
    audio_test::WavFile wav;
    std::string error;
    EXPECT_TRUE(audio_test::read_wav(dir_.file("intro.wav"), wav, &error)) << error;
    return wav;
  }

  audio_test::TempDir dir_;
  std::filesystem::path saved_;
};

TEST_F(IntroMusicTest, PlaysInTheFormatOfTheChosenDevice) {
  struct Case {
    const char* cfg;
    int rate, channels, bits;
  } cases[] = {
      {"device=sb\r\n", 22050, 1, 8},
      {"device=sbpro\r\n", 22050, 2, 8},
      {"device=pcspkr\r\n", 18000, 1, 8},  // 6 bits in 8-bit bytes
      {"device=sb20\r\nrate=8000\r\n", 8000, 1, 8},
  };
  for (const Case& c : cases) {
    dir_.write("vpreg.cfg", c.cfg);
    audio::IntroMusic music;
    ASSERT_TRUE(music.start("dravtro.mus")) << c.cfg;
    audio_test::WavFile wav = played(music);
    EXPECT_EQ(wav.rate, c.rate) << c.cfg;
    EXPECT_EQ(wav.channels, c.channels) << c.cfg;
    EXPECT_EQ(wav.bits, c.bits) << c.cfg;
    // The whole song once (the WAV sink does not loop): 85.47 seconds and
    // the tail the decoder renders after the last row.
    EXPECT_NEAR(double(wav.frames()) / c.rate, 85.47, 0.15) << c.cfg;
  }
  EXPECT_TRUE(g_notes.empty()) << g_notes[0];
}

TEST_F(IntroMusicTest, SixBitDeviceKeepsOnlyItsBits) {
  dir_.write("vpreg.cfg", "device=adlib\n");
  audio::IntroMusic music;
  ASSERT_TRUE(music.start("dravtro.mus"));
  audio_test::WavFile wav = played(music);
  bool sound = false;
  for (uint8_t b : wav.data) {
    ASSERT_EQ(b & 0x03, 0);
    sound = sound || b != 0x80;
  }
  EXPECT_TRUE(sound);
}

TEST_F(IntroMusicTest, VolumeOfTheCfgScalesTheSamples) {
  dir_.write("vpreg.cfg", "device=default\nvolume=0\n");
  audio::IntroMusic music;
  ASSERT_TRUE(music.start("dravtro.mus"));
  audio_test::WavFile wav = played(music);
  ASSERT_GT(wav.frames(), 0u);
  for (int16_t s : wav.samples16()) ASSERT_EQ(s, 0);
}

TEST_F(IntroMusicTest, MissingCfgOrMusicIsOneNote) {
  audio::IntroMusic music;
  ASSERT_TRUE(music.start("dravtro.mus"));
  ASSERT_EQ(g_notes.size(), 1u);
  EXPECT_EQ(g_notes[0], "vpreg.cfg: No such file or directory; using default (16-bit stereo)");
  EXPECT_EQ(music.settings().format, (audio::SampleFormat{44100, 2, 16}));
  music.stop();

  g_notes.clear();
  dir_.write("vpreg.cfg", "device=sb\n");
  dir_.write("empty.mus", "");
  EXPECT_FALSE(music.start("gone.mus"));
  EXPECT_FALSE(music.start("empty.mus"));
  EXPECT_FALSE(music.playing());
  ASSERT_EQ(g_notes.size(), 2u);
  EXPECT_EQ(g_notes[0], "gone.mus: no module of that name");
  EXPECT_EQ(g_notes[1], "empty.mus: no module (empty.mus: empty file)");
}

}  // namespace
