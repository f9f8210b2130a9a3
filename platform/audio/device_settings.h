// The intro player's sound device: nine profiles after the cards and DACs
// the pack's users had, and the settings file "vpreg.cfg" that names one.
//
// vpreg.cfg is a small text file of key=value lines. Blank lines and lines
// starting with ';' or '#' are comments; keys are case-blind; spaces around
// keys and values are ignored. Keys:
//   device=NAME     one of the nine profiles below (default: "default")
//   rate=HZ         overrides the profile's sample rate, 4000..96000
//   channels=N      overrides its channels, 1 or 2
//   bits=N          overrides its sample depth, 1..16
//   volume=PERCENT  0..100 (default 100)
// Unknown keys are ignored. A missing or unreadable file, an unknown device
// or a bad value gives one note line; what could be read is kept and the
// rest comes from the defaults.
#pragma once
#include <string>
#include <string_view>

#include "sample_format.h"

namespace audio {

struct DeviceProfile {
  const char* name;  // as in the device menu and the ".cfg" file names
  const char* card;  // what it stands for, for notes and help
  SampleFormat format;
};

// "sb", "sb20", "sbpro", "adlib", "pcspkr", "daclpt", "sdaclpt", "sbdaclpt",
// "stin1", in the order of the front end's device menu.
extern const DeviceProfile kDeviceProfiles[9];
// The profile of a missing or broken file: 16-bit stereo at 44.1 kHz.
extern const DeviceProfile kDefaultProfile;
const DeviceProfile* find_device_profile(std::string_view name);  // case-blind; null if none

struct DeviceSettings {
  std::string device = kDefaultProfile.name;
  SampleFormat format = kDefaultProfile.format;
  int volume = 100;
  bool operator==(const DeviceSettings&) const = default;
};

// Reads settings text. Gives false, with a one-line `problem`, when a line
// could not be used; the settings then hold everything else the text said.
bool parse_device_settings(std::string_view text, DeviceSettings& settings, std::string* problem);
// Reads a settings file; a missing or unreadable file, or a problem in it,
// gives one note ("vpreg.cfg: ...; using ...").
DeviceSettings read_device_settings(const std::string& path = "vpreg.cfg");
// The text of a settings file for a profile, as the pack ships them.
std::string device_settings_text(const DeviceProfile& profile);

}  // namespace audio
