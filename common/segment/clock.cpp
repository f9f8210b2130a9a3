// Time of day with hundredths, from the real clock, PACK_CLOCK or a test's
// own source.
#include "common/segment/clock.h"

#include <sys/time.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>

namespace pack_clock {
namespace {
Source g_source = nullptr;
}

void set_source(Source source) { g_source = source; }

TimeOfDay now() {
  if (g_source) return g_source();
  TimeOfDay t;
  if (const char* fixed = std::getenv("PACK_CLOCK")) {
    if (std::sscanf(fixed, "%d:%d:%d.%d", &t.hour, &t.minute, &t.second, &t.hundredths) == 4) return t;
  }
  struct timeval tv;
  gettimeofday(&tv, nullptr);
  struct tm local;
  time_t secs = tv.tv_sec;
  localtime_r(&secs, &local);
  t.hour = local.tm_hour;
  t.minute = local.tm_min;
  t.second = local.tm_sec;
  t.hundredths = static_cast<int>(tv.tv_usec / 10000);
  return t;
}

}  // namespace pack_clock
