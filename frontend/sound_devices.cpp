// The device table: outside hardware the intro player can drive, one
// settings file in dravtro for each.
#include "sound_devices.h"

const SoundDevice kSoundDevices[9] = {
    {'1', 1, {{"(1) ", "Sou", "ndb", "las", "ter"}}, "sb"},
    {'2', 3, {{"(2) ", "Soun", "dbla", "ster ", "2.0"}}, "sb20"},
    {'3', 5, {{"(3) ", "Soun", "dbla", "ster ", "Pro"}}, "sbpro"},
    {'4', 7, {{"(", "4) ", "Ad", "li", "b"}}, "adlib"},
    {'5', 9, {{"(5", ") P", "C Spe", "ak", "er"}}, "pcspkr"},
    {'6', 11, {{"(6", ") D", "AC o", "n L", "PT"}}, "daclpt"},
    {'7', 13, {{"(7) ", "Ster", "eo D", "AC on ", "LPT"}}, "sdaclpt"},
    {'8', 15, {{"(8) So", "undbl", "aster a", "nd DAC ", "on LPT"}}, "sbdaclpt"},
    {'9', 17, {{"(9) ", "Ste", "reo-", "in-", "One"}}, "stin1"},
};

const SoundDevice* FindSoundDevice(char key) {
  for (const auto& d : kSoundDevices)
    if (d.key == key) return &d;
  return nullptr;
}
