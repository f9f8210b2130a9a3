// Where the sound layer's notes go.
#include "notes.h"

#include <atomic>
#include <string>

#include "common/terminal/terminal_output.h"

namespace audio {
namespace {
std::atomic<NoteSink> g_sink{nullptr};
}

void set_note_sink(NoteSink sink) { g_sink.store(sink); }

void note(std::string_view line) {
  if (NoteSink sink = g_sink.load()) {
    sink(line);
    return;
  }
  std::string text(line);
  text += '\n';
  terminal::write_all(2, text.data(), text.size());
}

}  // namespace audio
