// "type" on the console, paced or at once.
#include "type_output.h"

#include <time.h>

#include "common/console/console.h"

namespace doscmd {
namespace {
constexpr uint8_t kSkipKey = 27;  // Esc
}

int64_t ConsolePacing::now_ns() {
  struct timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return static_cast<int64_t>(t.tv_sec) * 1000000000LL + t.tv_nsec;
}

void ConsolePacing::send(std::string_view bytes) { console::write(bytes); }

void ConsolePacing::show() { console::flush_stream_frame(); }

bool ConsolePacing::wait_until(int64_t deadline_ns) {
  if (console::take_key(kSkipKey)) return true;
  int64_t left = deadline_ns - now_ns();
  if (left > 0) console::wait_for_input(static_cast<int>((left + 999999) / 1000000));
  return console::take_key(kSkipKey);
}

}  // namespace doscmd
