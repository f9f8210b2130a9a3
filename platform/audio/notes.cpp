// Where the sound layer's notes go.
#include "notes.h"

#include <atomic>
#include <string>

#include "common/segment/segment.h"
#include "common/terminal/terminal_output.h"

namespace audio {
namespace {
std::atomic<NoteSink> g_sink{nullptr};
std::atomic<NoteSink> g_silence_sink{nullptr};
}

void set_note_sink(NoteSink sink) { g_sink.store(sink); }
void set_silence_sink(NoteSink sink) { g_silence_sink.store(sink); }

void note(std::string_view line) {
  if (NoteSink sink = g_sink.load()) {
    sink(line);
    return;
  }
  std::string text(line);
  text += '\n';
  terminal::write_all(2, text.data(), text.size());
}

bool note_once_per_run(std::string_view line) {
  segment::Segment* s = segment::get();
  if (s && s->sound_noted) return false;
  if (s) s->sound_noted = 1;
  if (NoteSink sink = g_silence_sink.load()) sink(line);
  else note(line);
  return true;
}

}  // namespace audio
