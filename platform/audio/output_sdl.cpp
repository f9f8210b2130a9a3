// The sound device through SDL2's audio subsystem. SDL pulls samples from
// its own callback thread; when no device can be opened we say so in one
// line and the player goes on with the silent sink.
#include <SDL.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <mutex>
#include <string>

#include "notes.h"
#include "output.h"

namespace audio {
namespace {

// The sound libraries under SDL (ALSA above all) print their complaints on
// standard error, which is the terminal the console draws on; while SDL
// looks for a device they go to /dev/null.
class QuietStandardError {
 public:
  QuietStandardError() {
    saved_ = ::dup(2);
    int null_fd = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (saved_ >= 0 && null_fd >= 0) ::dup2(null_fd, 2);
    if (null_fd >= 0) ::close(null_fd);
  }
  ~QuietStandardError() {
    if (saved_ >= 0) {
      ::dup2(saved_, 2);
      ::close(saved_);
    }
  }

 private:
  int saved_ = -1;
};

// SDL's reasons run "ALSA: Couldn't open audio device: No such file or
// directory": the driver and the last reason say it in a line.
std::string short_reason(const std::string& error) {
  if (error.empty()) return "none found";
  const std::size_t first = error.find(": "), last = error.rfind(": ");
  if (first == std::string::npos || first == last) return error;
  return error.substr(0, first) + error.substr(last);
}

}  // namespace

int device_buffer_frames(int rate) {
  // Each buffer is one request to the sound server: at 1024 frames (21 ms
  // at 48 kHz) a pulseaudio server worked about nine times what it works
  // for openmpt123. With about 64 ms it works under half of that, and a key
  // is still heard within about 100 ms (platform/dmp/bench/
  // sound_server_bench.py measures both). In whole blocks of 256 frames.
  constexpr int kBufferMs = 64, kStep = 256;
  const int frames = static_cast<int>(static_cast<long>(rate) * kBufferMs / 1000) / kStep * kStep;
  return std::clamp(frames, kStep, 16384);
}

namespace {

class SdlOutput final : public Output {
 public:
  ~SdlOutput() override { stop(); }
  const char* name() const override { return "sdl"; }
  bool paced() const override { return true; }

  bool start(const SampleFormat& format, Fill fill) override {
    stop();
    format_ = format;
    fill_ = std::move(fill);
    ended_ = false;
    finished_ = false;
    std::string error;
    {
      QuietStandardError quiet;
      // The console handles the signals; SDL must not take them over.
      SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
      if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        error = SDL_GetError();
      } else {
        subsystem_ = true;
        SDL_AudioSpec want{};
        want.freq = format.rate;
        want.format = format.container_bytes() == 1 ? AUDIO_U8 : AUDIO_S16LSB;
        want.channels = static_cast<Uint8>(format.channels);
        want.samples = static_cast<Uint16>(device_buffer_frames(format.rate));
        want.callback = &SdlOutput::callback;
        want.userdata = this;
        SDL_AudioSpec have{};
        // No allowed changes: SDL converts to what the device takes.
        device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
        if (device_ == 0) error = SDL_GetError();
        // SDL's dummy driver takes the samples and plays nothing: no device.
        const char* driver = SDL_GetCurrentAudioDriver();
        if (device_ != 0 && driver && std::strcmp(driver, "dummy") == 0) {
          SDL_CloseAudioDevice(device_);
          device_ = 0;
          error = "SDL's dummy driver";
        }
      }
    }
    if (device_ == 0) {
      if (subsystem_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
      subsystem_ = false;
      note_once_per_run("No sound device (" + short_reason(error) + "); playing silently");
      return false;
    }
    SDL_PauseAudioDevice(device_, 0);
    return true;
  }

  void set_paused(bool paused) override {
    if (device_) SDL_PauseAudioDevice(device_, paused ? 1 : 0);
  }

  void stop() override {
    if (device_) {
      SDL_CloseAudioDevice(device_);  // waits for a running callback
      device_ = 0;
    }
    if (subsystem_) {
      SDL_QuitSubSystem(SDL_INIT_AUDIO);
      subsystem_ = false;
    }
  }

  bool finished() const override { return finished_.load(); }

 private:
  static void SDLCALL callback(void* self, Uint8* stream, int len) {
    static_cast<SdlOutput*>(self)->pull(stream, static_cast<std::size_t>(len));
  }

  void pull(Uint8* stream, std::size_t len) {
    const std::size_t frame = static_cast<std::size_t>(format_.frame_bytes());
    std::size_t written = 0;
    if (!ended_) {
      const std::size_t frames = len / frame;
      const std::size_t n = fill_(stream, frames);
      written = n * frame;
      if (n < frames) ended_ = true;
    } else {
      // One whole buffer of silence after the end: what was queued is out.
      finished_ = true;
    }
    if (written < len) std::memset(stream + written, silence_byte(format_), len - written);
  }

  SampleFormat format_;
  Fill fill_;
  SDL_AudioDeviceID device_ = 0;
  bool subsystem_ = false;
  bool ended_ = false;  // callback thread only
  std::atomic<bool> finished_{false};
};

}  // namespace

std::unique_ptr<Output> make_sdl_output() { return std::make_unique<SdlOutput>(); }

}  // namespace audio
