// The outputs: PACK_AUDIO's choice, the silent sink's real-time pace, the
// WAV sink's pause, SDL through its disk driver and with no device at all.
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>

#include <chrono>
#include <cstdlib>
#include <thread>

#include "harness.h"
#include "module_player.h"
#include "notes.h"
#include "output.h"
#include "wav_file.h"
#include "common/segment/segment.h"

namespace {

using namespace std::chrono_literals;

std::vector<std::string> g_notes;
void keep_note(std::string_view line) { g_notes.emplace_back(line); }

class Outputs : public testing::Test {
 protected:
  void SetUp() override {
    g_notes.clear();
    audio::set_note_sink(keep_note);
    segment::get()->sound_noted = 0;  // a new run of the pack
  }
  void TearDown() override {
    audio::set_note_sink(nullptr);
    unsetenv("PACK_AUDIO");
    unsetenv("SDL_AUDIODRIVER");
    unsetenv("SDL_DISKAUDIOFILE");
  }
};

// A fill that counts frames and gives `total` of them, a ramp of bytes.
struct CountingFill {
  std::size_t total;
  std::shared_ptr<std::atomic<std::size_t>> given = std::make_shared<std::atomic<std::size_t>>(0);
  std::size_t operator()(uint8_t* out, std::size_t frames) {
    std::size_t left = total - given->load();
    std::size_t n = frames < left ? frames : left;
    for (std::size_t i = 0; i < n * 4; ++i) out[i] = static_cast<uint8_t>(given->load() * 4 + i);
    *given += n;
    return n;
  }
};

bool wait_for(const std::function<bool()>& done, std::chrono::milliseconds limit) {
  auto deadline = std::chrono::steady_clock::now() + limit;
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(2ms);
  }
  return true;
}

TEST_F(Outputs, PackAudioChoosesTheSink) {
  struct Case {
    const char* value;  // nullptr: unset
    const char* name;
    bool noted;
  } cases[] = {
      {"none", "none", false}, {"wav:/tmp/x.wav", "wav", false}, {"sdl", "sdl", false},
      {nullptr, "sdl", false}, {"speaker", "none", true},        {"wav:", "none", true},
      {"stream:/run/x", "stream", false}, {"stream:", "none", true},
  };
  for (const Case& c : cases) {
    g_notes.clear();
    segment::get()->sound_noted = 0;
    if (c.value) setenv("PACK_AUDIO", c.value, 1); else unsetenv("PACK_AUDIO");
    EXPECT_STREQ(audio::open_output()->name(), c.name) << (c.value ? c.value : "(unset)");
    EXPECT_EQ(g_notes.size(), c.noted ? 1u : 0u) << (c.value ? c.value : "(unset)");
  }
}

TEST_F(Outputs, WavSinkWritesEverythingAndHoldsWhilePaused) {
  audio_test::TempDir dir;
  auto out = audio::make_wav_output(dir.file("a.wav"));
  EXPECT_FALSE(out->paced());
  CountingFill fill{200000};
  // Paused before the first pull: nothing may be taken.
  ASSERT_TRUE(out->start({48000, 2, 16}, fill));
  out->set_paused(true);
  std::size_t held = fill.given->load();
  std::this_thread::sleep_for(30ms);
  EXPECT_EQ(fill.given->load(), held);
  out->set_paused(false);
  ASSERT_TRUE(wait_for([&] { return out->finished(); }, 10s));
  out->stop();
  audio_test::WavFile wav;
  std::string error;
  ASSERT_TRUE(audio_test::read_wav(dir.file("a.wav"), wav, &error)) << error;
  EXPECT_EQ(wav.frames(), 200000u);
  for (std::size_t i = 0; i < wav.data.size(); i += 4099)
    ASSERT_EQ(wav.data[i], static_cast<uint8_t>(i)) << i;
}

TEST_F(Outputs, WavSinkThatCannotWriteFallsSilent) {
  setenv("PACK_AUDIO", "wav:/nonexistent-dir/x.wav", 1);
  std::string error;
  auto engine = audio::ModuleEngine::load(audio_test::corpus_module("ode2ptk.mod"), &error);
  ASSERT_NE(engine, nullptr) << error;
  audio::ModulePlayer player;
  player.start(std::move(engine), {48000, 2, 16}, false);
  ASSERT_EQ(g_notes.size(), 1u);
  EXPECT_EQ(g_notes[0].rfind("Cannot write /nonexistent-dir/x.wav", 0), 0u) << g_notes[0];
  EXPECT_STREQ(player.output()->name(), "none");
  EXPECT_TRUE(player.playing());
}

TEST_F(Outputs, SilentSinkKeepsRealTime) {
  auto out = audio::make_silent_output();
  EXPECT_TRUE(out->paced());
  CountingFill fill{48000 * 10};
  auto begin = std::chrono::steady_clock::now();
  ASSERT_TRUE(out->start({48000, 2, 16}, fill));
  std::this_thread::sleep_for(300ms);
  out->stop();
  double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
  double played = double(fill.given->load()) / 48000;
  // Never ahead of the clock by more than a chunk or two.
  EXPECT_LE(played, seconds + 0.05);
  EXPECT_GT(played, 0.1);
  EXPECT_FALSE(out->finished());
}

// A listening local socket, as pack-web opens one for each session.
struct Listener {
  int fd = -1;
  explicit Listener(const std::string& path) {
    struct sockaddr_un addr = {};
    addr.sun_family = AF_UNIX;
    std::snprintf(addr.sun_path, sizeof addr.sun_path, "%s", path.c_str());
    fd = socket(AF_UNIX, SOCK_STREAM, 0);
    if (bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || listen(fd, 1) != 0) fd = -1;
  }
  ~Listener() { if (fd >= 0) close(fd); }
};

std::string read_some(int fd, std::size_t want, std::chrono::milliseconds limit) {
  std::string got;
  auto deadline = std::chrono::steady_clock::now() + limit;
  char buf[65536];
  while (got.size() < want && std::chrono::steady_clock::now() < deadline) {
    ssize_t n = recv(fd, buf, std::min(sizeof buf, want - got.size()), MSG_DONTWAIT);
    if (n > 0) got.append(buf, static_cast<std::size_t>(n));
    else if (n == 0) break;
    else std::this_thread::sleep_for(2ms);
  }
  return got;
}

TEST_F(Outputs, StreamSinkSendsTheFormatThenTheSamplesInRealTime) {
  audio_test::TempDir dir;
  Listener listener(dir.file("audio"));
  ASSERT_GE(listener.fd, 0);
  auto out = audio::make_stream_output(dir.file("audio"));
  EXPECT_TRUE(out->paced());
  EXPECT_STREQ(out->name(), "stream");
  CountingFill fill{22050 * 4};
  auto begin = std::chrono::steady_clock::now();
  ASSERT_TRUE(out->start({22050, 2, 16}, fill));
  int conn = accept(listener.fd, nullptr, nullptr);
  ASSERT_GE(conn, 0);
  const std::string header = read_some(conn, 12, 2s);
  ASSERT_EQ(header.size(), 12u);
  EXPECT_EQ(header.substr(0, 4), "PCM1");
  EXPECT_EQ(uint8_t(header[4]) | uint8_t(header[5]) << 8 | uint8_t(header[6]) << 16, 22050);
  EXPECT_EQ(header[8], 2);
  EXPECT_EQ(header[9], 16);
  // Half a second of sound, exactly the bytes the fill gave, in order, and
  // not faster than it plays.
  const std::size_t half_second = 22050 / 2 * 4;
  const std::string samples = read_some(conn, half_second, 3s);
  ASSERT_EQ(samples.size(), half_second);
  for (std::size_t i = 0; i < samples.size(); i += 997) ASSERT_EQ(uint8_t(samples[i]), uint8_t(i)) << i;
  EXPECT_GE(std::chrono::steady_clock::now() - begin, 400ms);
  out->stop();
  close(conn);
  EXPECT_TRUE(g_notes.empty());
}

TEST_F(Outputs, StreamSinkWithNobodyListeningIsOneNoteAndSilence) {
  audio_test::TempDir dir;
  auto out = audio::make_stream_output(dir.file("nobody"));
  CountingFill fill{48000};
  ASSERT_TRUE(out->start({48000, 2, 16}, fill));
  ASSERT_TRUE(wait_for([&] { return fill.given->load() > 0; }, 2s));  // the music goes on
  out->stop();
  ASSERT_EQ(g_notes.size(), 1u);
  EXPECT_EQ(g_notes[0].rfind("Cannot reach the sound stream", 0), 0u) << g_notes[0];
}

TEST_F(Outputs, SdlPlaysThroughItsDiskDriver) {
  audio_test::TempDir dir;
  setenv("SDL_AUDIODRIVER", "disk", 1);
  setenv("SDL_DISKAUDIOFILE", dir.file("sdl.raw").c_str(), 1);
  auto out = audio::make_sdl_output();
  CountingFill fill{4800};  // a tenth of a second
  ASSERT_TRUE(out->start({48000, 2, 16}, fill)) << (g_notes.empty() ? "" : g_notes[0]);
  ASSERT_TRUE(wait_for([&] { return out->finished(); }, 5s));
  out->stop();
  EXPECT_TRUE(g_notes.empty());
  // SDL's thread may write a buffer of silence or more before the device
  // is unpaused, when it runs first: the ramp starts after them.
  std::string raw = harness::read_file(dir.file("sdl.raw"));
  std::size_t start = 0;
  while (start < raw.size() && raw[start] == 0) ++start;
  ASSERT_GT(start, 0u);  // the ramp's own first byte is 0
  --start;
  ASSERT_GE(raw.size(), start + 4800u * 4);
  for (std::size_t i = 0; i < 4800 * 4; i += 997) ASSERT_EQ(uint8_t(raw[start + i]), uint8_t(i)) << i;
}

TEST(DeviceBuffer, AboutSixtyFourMillisecondsInBlocks) {
  for (int rate : {8000, 11025, 22050, 44100, 48000}) {
    const int frames = audio::device_buffer_frames(rate);
    EXPECT_EQ(frames % 256, 0) << rate;
    EXPECT_LE(frames * 1000.0 / rate, 64.0) << rate;
    EXPECT_GT(frames * 1000.0 / rate, 64.0 - 256 * 1000.0 / rate) << rate;
  }
  EXPECT_EQ(audio::device_buffer_frames(48000), 3072);
  EXPECT_EQ(audio::device_buffer_frames(1000), 256);
}

TEST_F(Outputs, NoSoundDeviceIsOneNoteAndSilence) {
  setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
  std::string error;
  auto engine = audio::ModuleEngine::load(audio_test::corpus_module("ode2ptk.mod"), &error);
  ASSERT_NE(engine, nullptr) << error;
  audio::ModulePlayer player;
  player.start(std::move(engine), {22050, 1, 8}, true, audio::make_sdl_output());
  ASSERT_EQ(g_notes.size(), 1u);
  EXPECT_EQ(g_notes[0].rfind("No sound device", 0), 0u) << g_notes[0];
  EXPECT_STREQ(player.output()->name(), "none");
  // The song goes on, silently, at its own pace.
  ASSERT_TRUE(wait_for([&] { return player.position().seconds > 0.05; }, 3s));
}

// SDL's dummy driver plays nothing either. Every program of a run finds
// the same, and the segment keeps the note to the first of them.
TEST_F(Outputs, SilenceIsNotedOncePerRun) {
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  CountingFill fill{4800};
  EXPECT_FALSE(audio::make_sdl_output()->start({48000, 2, 16}, fill));
  EXPECT_EQ(g_notes, std::vector<std::string>{"No sound device (SDL's dummy driver); playing silently"});
  EXPECT_EQ(segment::get()->sound_noted, 1);
  EXPECT_FALSE(audio::make_sdl_output()->start({48000, 2, 16}, fill));
  setenv("PACK_AUDIO", "speaker", 1);
  EXPECT_STREQ(audio::open_output()->name(), "none");
  EXPECT_EQ(g_notes.size(), 1u) << g_notes.back();
}

TEST_F(Outputs, PlayerVolumePauseAndOrderSteps) {
  std::string error;
  auto engine = audio::ModuleEngine::load(audio_test::corpus_module("ode2ptk.mod"), &error);
  ASSERT_NE(engine, nullptr) << error;
  audio::ModulePlayer player;
  player.start(std::move(engine), {48000, 2, 16}, false, audio::make_silent_output());
  player.set_volume(130);
  EXPECT_EQ(player.volume(), 100);
  player.set_volume(-5);
  EXPECT_EQ(player.volume(), 0);
  player.seek_order(3);
  player.step_order(+1);
  EXPECT_EQ(player.position().order, 4);
  player.step_order(-2);
  EXPECT_EQ(player.position().order, 2);
  player.set_paused(true);
  std::this_thread::sleep_for(60ms);
  double at = player.position().seconds;
  std::this_thread::sleep_for(60ms);
  EXPECT_EQ(player.position().seconds, at);
  player.set_paused(false);
  ASSERT_TRUE(wait_for([&] { return player.position().seconds > at; }, 2s));
}

TEST_F(Outputs, ExitWhilePlayingClosesTheWavFile) {
  audio_test::TempDir dir;
  const std::string wav_path = dir.file("exit.wav");
  pid_t pid = ::fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    std::string error;
    auto engine = audio::ModuleEngine::load(audio_test::corpus_module("inside_out.s3m"), &error);
    if (!engine) _exit(3);
    auto* player = new audio::ModulePlayer;  // never destroyed: only the exit handler stops it
    player->start(std::move(engine), {48000, 2, 16}, false, audio::make_wav_output(wav_path));
    std::this_thread::sleep_for(50ms);
    std::exit(0);  // the way the break key leaves
  }
  int status = 0;
  ASSERT_EQ(::waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  audio_test::WavFile wav;
  std::string error;
  ASSERT_TRUE(audio_test::read_wav(wav_path, wav, &error)) << error;
  EXPECT_GT(wav.data.size(), 0u);
  EXPECT_EQ(wav.data.size() + 44, std::filesystem::file_size(wav_path));
}

}  // namespace
