// One tracker module (MOD, S3M, XM, IT and the rest libopenmpt reads),
// loaded from a file and rendered on demand into 16-bit samples. Not
// thread-safe: the player guards it with its lock.
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "render_settings.h"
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
  double duration = 0;      // seconds, one pass of every subsong
  int subsongs = 1;
  std::vector<int> subsong_orders;  // the order each subsong starts at
  std::string message;      // the song message, lines divided by '\n'; may be empty
  std::vector<std::string> sample_names;
  std::vector<std::string> instrument_names;
};

// One pattern cell as trackers show it ("C-5 01v40 A06") and what each
// character is ('n' note, 'i' instrument, 'u' volume command, 'v' volume,
// 'e' effect, 'f' its parameter, ' ' or '.' nothing).
struct PatternCell {
  std::string text, kinds;
};

// The subsong an order belongs to: the last one starting at or before it.
int subsong_of_order(const std::vector<int>& subsong_orders, int order);

// Where the song is now.
struct ModulePosition {
  int order = 0, pattern = 0, row = 0, rows = 0;  // rows: of the current pattern
  int speed = 0, tempo = 0;
  int subsong = 0;            // 0-based, worked out from the order
  double seconds = 0;         // into the song, or into the subsong selected
  double duration = 0;        // of the song, or of the subsong selected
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
  // The render settings, applied from the next sample on.
  void apply(const RenderSettings& settings);
  const RenderSettings& settings() const { return settings_; }
  // Plays one subsong from its start (clamped); when it ends the next one
  // follows, and after the last the song ends or, looping, every subsong
  // plays again from the first. -1: all of them in order, the default.
  void select_subsong(int subsong);
  // Renders up to `frames` frames of `format.channels` interleaved samples
  // at `format.rate`; fewer than asked at the end of the song.
  std::size_t render(const SampleFormat& format, int16_t* out, std::size_t frames);

  const ModuleInfo& info() const { return info_; }
  ModulePosition position() const;
  // Jumps to the start of an order (clamped to the song).
  void seek_order(int order);

  // Cells of `rows` rows of a pattern from `first_row` and `channels`
  // channels from `first_channel`, row by row, each `width` characters;
  // rows or channels outside the pattern give empty cells.
  std::vector<PatternCell> pattern_cells(int pattern, int first_row, int rows, int first_channel,
                                         int channels, int width) const;

 private:
  explicit ModuleEngine(std::unique_ptr<openmpt::module> module);
  std::size_t render_once(const SampleFormat& format, int16_t* out, std::size_t frames);
  std::unique_ptr<openmpt::module> module_;
  ModuleInfo info_;
  RenderSettings settings_;
  bool looping_ = false;
  int selected_ = -1;
};

}  // namespace audio
