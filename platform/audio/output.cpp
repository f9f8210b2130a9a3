// Which output PACK_AUDIO asks for.
#include <cstdlib>
#include <string_view>

#include "notes.h"
#include "output.h"

namespace audio {

std::unique_ptr<Output> open_output() {
  const char* value = std::getenv("PACK_AUDIO");
  std::string_view choice = value ? value : "";
  if (choice.empty() || choice == "sdl") return make_sdl_output();
  if (choice == "none") return make_silent_output();
  if (choice.starts_with("wav:") && choice.size() > 4) return make_wav_output(std::string(choice.substr(4)));
  if (choice.starts_with("stream:") && choice.size() > 7)
    return make_stream_output(std::string(choice.substr(7)));
  note_once_per_run("PACK_AUDIO=" + std::string(choice) + " is not sdl, none, wav:PATH or stream:PATH; playing silently");
  return make_silent_output();
}

}  // namespace audio
