// The nine sound devices of the device menu: the digit that picks one, its
// label on the menu (column 5, its row) and the base name of its settings
// file for the intro player in dravtro.
#pragma once
#include <string_view>

#include "content.h"

struct SoundDevice {
  char key;
  int row;
  pack_content::Chunks label;
  std::string_view config;  // dravtro\CONFIG.cfg
};

extern const SoundDevice kSoundDevices[9];

// The device picked by `key`, nullptr when it picks none.
const SoundDevice* FindSoundDevice(char key);
