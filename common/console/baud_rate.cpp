// PACK_BAUD read and checked.
#include "common/console/baud_rate.h"

#include <cstdlib>

namespace baud_rate {

Setting parse(const char* text) {
  Setting s;
  if (text == nullptr || *text == '\0') return s;
  long value = 0;
  for (const char* p = text; *p; ++p) {
    if (*p < '0' || *p > '9' || value > kFastest) {
      s.bad = true;
      return s;
    }
    value = value * 10 + (*p - '0');
  }
  if (value < kSlowest || value > kFastest) {
    s.bad = true;
    return s;
  }
  s.bits_per_second = static_cast<int>(value);
  return s;
}

Setting from_environment() { return parse(std::getenv("PACK_BAUD")); }

std::string note(const char* text) {
  if (!parse(text).bad) return {};
  std::string shown(text);
  if (shown.size() > 40) shown = shown.substr(0, 40) + "...";
  for (char& c : shown)
    if (static_cast<unsigned char>(c) < 32 || c == 127) c = '?';
  return "PACK_BAUD=" + shown + " is not a speed from " + std::to_string(kSlowest) + " to " +
         std::to_string(kFastest) + " bits per second: art is shown at full speed";
}

}  // namespace baud_rate
