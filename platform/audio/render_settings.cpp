// Parsing and stepping the render settings.
#include "render_settings.h"

#include <cerrno>
#include <cstdlib>

namespace audio {
namespace {

// A whole decimal number, nothing before or after it.
bool whole_number(const char* text, long& out) {
  if (!text || !*text) return false;
  char* end = nullptr;
  errno = 0;
  out = std::strtol(text, &end, 10);
  return errno == 0 && end && *end == '\0' && end != text;
}

void complain(std::vector<std::string>* complaints, const char* name, const char* value,
              const char* rule) {
  if (complaints) complaints->push_back(std::string(name) + "=" + value + " " + rule);
}

}  // namespace

RenderSettings render_settings_from(const char* filter, const char* stereo, const char* ramping,
                                    const char* amiga, std::vector<std::string>* complaints) {
  RenderSettings s;
  long n = 0;
  if (filter && *filter) {
    if (whole_number(filter, n) && (n == 1 || n == 2 || n == 4 || n == 8)) s.filter_taps = int(n);
    else complain(complaints, "PACK_AUDIO_FILTER", filter, "is not 1, 2, 4 or 8");
  }
  if (stereo && *stereo) {
    if (whole_number(stereo, n) && n >= 0 && n <= 200) s.stereo_percent = int(n);
    else complain(complaints, "PACK_AUDIO_STEREO", stereo, "is not 0 to 200");
  }
  if (ramping && *ramping) {
    if (whole_number(ramping, n) && n >= -1 && n <= 10) s.ramping = int(n);
    else complain(complaints, "PACK_AUDIO_RAMPING", ramping, "is not -1 to 10");
  }
  if (amiga && *amiga) {
    if (whole_number(amiga, n) && (n == 0 || n == 1)) s.amiga = n == 1;
    else complain(complaints, "PACK_AUDIO_AMIGA", amiga, "is not 0 or 1");
  }
  return s;
}

RenderSettings render_settings_from_environment(std::vector<std::string>* complaints) {
  return render_settings_from(std::getenv("PACK_AUDIO_FILTER"), std::getenv("PACK_AUDIO_STEREO"),
                              std::getenv("PACK_AUDIO_RAMPING"), std::getenv("PACK_AUDIO_AMIGA"),
                              complaints);
}

int next_filter_taps(int taps) { return taps >= 8 ? 1 : taps >= 4 ? 8 : taps >= 2 ? 4 : 2; }

int next_stereo_percent(int percent) {
  constexpr int kStep = 25;
  if (percent >= 200 || percent < 0) return 0;
  return (percent / kStep + 1) * kStep;
}

int next_ramping(int ramping) { return ramping >= 10 || ramping < -1 ? -1 : ramping + 1; }

}  // namespace audio
