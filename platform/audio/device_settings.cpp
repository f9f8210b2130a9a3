// The nine device profiles and the reader of vpreg.cfg.
#include "device_settings.h"

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>

#include "common/dos/dospath.h"
#include "host_names.h"
#include "notes.h"

namespace audio {

// Rates, channels and depths near what each device gave a module player.
const DeviceProfile kDeviceProfiles[9] = {
    {"sb", "8-bit card, mono", {22050, 1, 8}},
    {"sb20", "8-bit card 2.0, mono at high speed", {44100, 1, 8}},
    {"sbpro", "8-bit stereo card", {22050, 2, 8}},
    {"adlib", "FM card played as a DAC, about 6 bits mono", {11025, 1, 6}},
    {"pcspkr", "PC speaker by pulse width, about 6 bits mono", {18000, 1, 6}},
    {"daclpt", "DAC on the printer port, 8-bit mono", {16000, 1, 8}},
    {"sdaclpt", "two printer-port DACs, 8-bit stereo", {16000, 2, 8}},
    {"sbdaclpt", "8-bit card and a printer-port DAC, stereo", {20000, 2, 8}},
    {"stin1", "stereo-in-one DAC on one printer port, 8-bit stereo", {32000, 2, 8}},
};

const DeviceProfile kDefaultProfile = {"default", "16-bit stereo", {44100, 2, 16}};

const DeviceProfile* find_device_profile(std::string_view name) {
  for (const DeviceProfile& p : kDeviceProfiles)
    if (dos::same_name(name, p.name)) return &p;
  if (dos::same_name(name, kDefaultProfile.name)) return &kDefaultProfile;
  return nullptr;
}

namespace {

std::string_view trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
  return s;
}

bool parse_int(std::string_view text, int low, int high, int& out) {
  int value = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc() || end != text.data() + text.size() || value < low || value > high)
    return false;
  out = value;
  return true;
}

}  // namespace

bool parse_device_settings(std::string_view text, DeviceSettings& settings, std::string* problem) {
  // The device sets the format first; the overrides then apply to it,
  // wherever they stand in the file.
  struct Override {
    int rate = 0, channels = 0, bits = 0;
  } override_;
  std::string first_problem;
  auto complain = [&](int line, const std::string& what) {
    if (first_problem.empty()) first_problem = "line " + std::to_string(line) + ": " + what;
  };
  int line_number = 0;
  while (!text.empty()) {
    ++line_number;
    std::size_t end = text.find('\n');
    std::string_view line = trim(text.substr(0, end));
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    if (line.empty() || line[0] == ';' || line[0] == '#') continue;
    std::size_t eq = line.find('=');
    if (eq == std::string_view::npos) {
      complain(line_number, "no key=value");
      continue;
    }
    std::string_view key = trim(line.substr(0, eq));
    std::string_view value = trim(line.substr(eq + 1));
    const std::string shown(value);
    if (dos::same_name(key, "device")) {
      if (const DeviceProfile* p = find_device_profile(value)) {
        settings.device = p->name;
        settings.format = p->format;
      } else {
        complain(line_number, "unknown device \"" + shown + "\"");
      }
    } else if (dos::same_name(key, "rate")) {
      if (!parse_int(value, 4000, 96000, override_.rate)) complain(line_number, "bad rate \"" + shown + "\"");
    } else if (dos::same_name(key, "channels")) {
      if (!parse_int(value, 1, 2, override_.channels)) complain(line_number, "bad channels \"" + shown + "\"");
    } else if (dos::same_name(key, "bits")) {
      if (!parse_int(value, 1, 16, override_.bits)) complain(line_number, "bad bits \"" + shown + "\"");
    } else if (dos::same_name(key, "volume")) {
      if (!parse_int(value, 0, 100, settings.volume)) complain(line_number, "bad volume \"" + shown + "\"");
    }
  }
  if (override_.rate) settings.format.rate = override_.rate;
  if (override_.channels) settings.format.channels = override_.channels;
  if (override_.bits) settings.format.bits = override_.bits;
  if (problem) *problem = first_problem;
  return first_problem.empty();
}

DeviceSettings read_device_settings(const std::string& path) {
  DeviceSettings settings;
  const std::string fallback = std::string("using ") + kDefaultProfile.name + " (" + kDefaultProfile.card + ")";
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) {
    note(path + ": " + std::strerror(errno) + "; " + fallback);
    return settings;
  }
  // A settings file is a few lines; anything past 64 KiB is not one.
  std::string text(65536, '\0');
  std::size_t n = std::fread(text.data(), 1, text.size(), f);
  const bool failed = std::ferror(f) != 0;
  const bool too_long = n == text.size() && std::fgetc(f) != EOF;
  std::fclose(f);
  if (failed || too_long || text.find('\0') < n) {
    note(path + ": not a settings file; " + fallback);
    return settings;
  }
  text.resize(n);
  std::string problem;
  if (!parse_device_settings(text, settings, &problem))
    note(path + ": " + problem + "; using " + settings.device + " for the rest");
  return settings;
}

std::string device_settings_text(const DeviceProfile& profile) {
  return std::string("; sound device of the intro: ") + profile.card + "\r\ndevice=" + profile.name +
         "\r\nvolume=100\r\n";
}

}  // namespace audio
