// How the mixer renders a module: interpolation taps, stereo separation,
// volume ramping and the Amiga resampler. Read from the environment
// (PACK_AUDIO_FILTER, PACK_AUDIO_STEREO, PACK_AUDIO_RAMPING,
// PACK_AUDIO_AMIGA) and changed by the player's keys; the defaults are the
// library's own, which are also openmpt123's.
#pragma once
#include <string>
#include <vector>

namespace audio {

struct RenderSettings {
  int filter_taps = 8;     // 1 (none), 2 (linear), 4 (cubic), 8 (windowed sinc)
  int stereo_percent = 100;  // 0..200
  int ramping = -1;        // -1 (the library's choice) .. 10
  bool amiga = false;      // the Amiga resampler, for Amiga formats only

  bool operator==(const RenderSettings&) const = default;
};

// The settings of the environment; each value out of its range is named in
// `complaints` ("PACK_AUDIO_FILTER=3 is not 1, 2, 4 or 8") and left at
// its default.
RenderSettings render_settings_from(const char* filter, const char* stereo, const char* ramping,
                                    const char* amiga, std::vector<std::string>* complaints);
RenderSettings render_settings_from_environment(std::vector<std::string>* complaints);

// The next value of each setting, as its key steps through them.
int next_filter_taps(int taps);          // 1 2 4 8 1 ...
int next_stereo_percent(int percent);    // 0 25 50 ... 200 0 ...
int next_ramping(int ramping);           // -1 0 1 ... 10 -1 ...

}  // namespace audio
