// The intro player's music: a music file (any module libopenmpt reads; the
// pack's "dravtro.mus" is one) played in the background with the sound
// device that "vpreg.cfg" of the current directory names, for as long as the
// animation runs.
//
// Use, in vpreg:
//   audio::set_note_sink(...);           // optional: notes onto the console
//   audio::IntroMusic music;
//   music.start("dravtro.mus");          // reads ./vpreg.cfg, starts looping
//   ... show the animation; music.finished() tells a non-looping end ...
//   music.stop();                        // or let the destructor stop it
//
// Everything that can go wrong ends in one note line and silence, never in
// a stop: a missing or unreadable vpreg.cfg (the default device is used, see
// device_settings.h for the file's format), a missing, empty or damaged
// music file (start() gives false; show the animation anyway), no sound
// device (the music runs silently). PACK_AUDIO chooses the output as for
// every player (output.h): PACK_AUDIO=wav:PATH writes the music as the
// chosen device would have played it (its rate, channels and depth).
// The file name matches without regard to case; a name without extension
// is looked up as the players look modules up (module_lookup.h).
#pragma once
#include <string>

#include "device_settings.h"
#include "module_player.h"

namespace audio {

class IntroMusic {
 public:
  // Reads the settings from `cfg_path` and starts the music; false when the
  // music file cannot be played (a note has been given).
  bool start(const std::string& music_path, const std::string& cfg_path = "vpreg.cfg",
             bool looping = true);
  // The same with settings the caller already has.
  bool start_with(const std::string& music_path, const DeviceSettings& settings,
                  bool looping = true);
  void stop() { player_.stop(); }
  bool playing() const { return player_.playing(); }
  bool finished() const { return player_.finished(); }
  const DeviceSettings& settings() const { return settings_; }
  ModulePlayer& player() { return player_; }

 private:
  DeviceSettings settings_;
  ModulePlayer player_;
};

}  // namespace audio
