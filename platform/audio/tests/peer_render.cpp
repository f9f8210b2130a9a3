// Renders by openmpt123 and by our WAV sink, for the comparisons.
#include "peer_render.h"

#include <sys/wait.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "module_engine.h"
#include "module_player.h"

namespace audio_test {

bool peer_render(const std::string& module, int rate, int channels, WavFile& out, std::string* error,
                 const std::string& options) {
  TempDir dir;
  const std::string copy = dir.file(std::filesystem::path(module).filename().string());
  std::filesystem::copy_file(module, copy);
  const std::string command = "openmpt123 --render --no-float --dither 0 -q --force --samplerate " +
                              std::to_string(rate) + " --channels " + std::to_string(channels) +
                              " " + options + " '" + copy + "' >/dev/null 2>&1";
  int status = std::system(command.c_str());
  if (status != 0) {
    *error = "openmpt123 failed: " + std::to_string(status);
    return false;
  }
  return read_wav(copy + ".wav", out, error);
}

bool our_render(const std::string& module, const audio::SampleFormat& format,
                const std::string& wav_path, WavFile& out, std::string* error) {
  auto engine = audio::ModuleEngine::load(module, error);
  if (!engine) return false;
  {
    audio::ModulePlayer player;
    player.start(std::move(engine), format, false, audio::make_wav_output(wav_path));
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!player.finished()) {
      if (std::chrono::steady_clock::now() > deadline) {
        *error = "render did not finish";
        return false;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
  }
  return read_wav(wav_path, out, error);
}

}  // namespace audio_test
