// One tracker module (MOD, S3M, XM, IT and the rest libopenmpt reads),
// loaded from a file and rendered on demand into 16-bit samples. Not
// thread-safe: the player guards it with its lock.
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "sample_format.h"

namespace openmpt {
class module;
}

namespace audio {

// What a player shows about a module; fixed once it is loaded.
struct ModuleInfo {
  std::string title;        // may be empty
  std::string format;       // "ProTracker MOD (M.K.)"
  std::string format_short; // "mod"
  int channels = 0;
  int orders = 0;
  int patterns = 0;
  double duration = 0;      // seconds, one pass
  std::vector<std::string> sample_names;
  std::vector<std::string> instrument_names;
};

// Where the song is now.
struct ModulePosition {
  int order = 0, pattern = 0, row = 0, rows = 0;  // rows: of the current pattern
  int speed = 0, tempo = 0;
  double seconds = 0;
  std::vector<float> levels;  // per channel, 0..1 (can exceed 1 when clipping)
};

class ModuleEngine {
 public:
  ~ModuleEngine();
  ModuleEngine(const ModuleEngine&) = delete;
  ModuleEngine& operator=(const ModuleEngine&) = delete;

  // Loads a file. On failure gives null and a one-line reason ("not a
  // module", "empty file", "is a directory", the decoder's complaint).
  static std::unique_ptr<ModuleEngine> load(const std::string& path, std::string* error);
  // True when the start of the file looks like a module libopenmpt reads.
  static bool recognised(const std::string& path);

  // Repeats forever when true; plays to the song's end when false.
  void set_looping(bool looping);
  // Renders up to `frames` frames of `format.channels` interleaved samples
  // at `format.rate`; fewer than asked at the end of the song.
  std::size_t render(const SampleFormat& format, int16_t* out, std::size_t frames);

  const ModuleInfo& info() const { return info_; }
  ModulePosition position() const;
  // Jumps to the start of an order (clamped to the song).
  void seek_order(int order);

 private:
  explicit ModuleEngine(std::unique_ptr<openmpt::module> module);
  std::unique_ptr<openmpt::module> module_;
  ModuleInfo info_;
};

}  // namespace audio
