// The intro music: settings file, music file, background player.
#include "intro_music.h"

#include "module_lookup.h"
#include "notes.h"

namespace audio {

bool IntroMusic::start(const std::string& music_path, const std::string& cfg_path, bool looping) {
  return start_with(music_path, read_device_settings(cfg_path), looping);
}

bool IntroMusic::start_with(const std::string& music_path, const DeviceSettings& settings,
                            bool looping) {
  stop();
  settings_ = settings;
  ModuleLookup found = find_module(music_path);
  if (found.host_path.empty()) {
    note(found.reason);
    return false;
  }
  std::string error;
  auto engine = ModuleEngine::load(found.host_path, &error);
  if (!engine) {
    note(music_path + ": " + error);
    return false;
  }
  player_.set_volume(settings_.volume);
  player_.start(std::move(engine), settings_.format, looping);
  return true;
}

}  // namespace audio
