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
class module_ext;
namespace ext {
class interactive;
}
}

namespace audio {

// One of the library's subsongs: where it starts, how long one pass of it
// lasts, whether the author ended the song before it with an end marker
// ("---"), and whether it is offered as a subsong of its own.
struct SubsongPart {
  int order = 0;
  double duration = 0;
  bool after_end_marker = false;
  bool offered = true;
};

// A subsong shorter than this that the author did not set apart with an
// end marker is a fragment: orders that a jump of the song before skipped,
// which the library counts as a song because nothing else plays them.
constexpr double kShortestSubsong = 2.0;
// Marks each part offered or not: the first always; a later one when it
// lasts kShortestSubsong or more, follows an end marker, or starts a
// sequence of its own (at order 0).
void mark_offered(std::vector<SubsongPart>& parts);
// The offered subsong (0-based among the offered) that a part belongs to:
// itself when offered, else the offered one before it.
int offered_index(const std::vector<SubsongPart>& parts, int part);

// How a song goes on at its end.
enum class LoopMode {
  Once,    // the subsong playing now, to its end
  All,     // every subsong from the one playing now, in order, then the end
  Repeat,  // the subsong playing now again and again, as its author looped it
};
const char* loop_mode_name(LoopMode mode);  // "once", "all", "repeat"
LoopMode next_loop_mode(LoopMode mode);     // once, all, repeat, once ...

// What a player shows about a module; fixed once it is loaded.
struct ModuleInfo {
  std::string title;        // may be empty
  std::string format;       // "ProTracker MOD (M.K.)"
  std::string format_short; // "mod"
  int channels = 0;
  int orders = 0;
  int patterns = 0;
  double duration = 0;      // seconds, one pass of every subsong
  // The songs of the file that are offered as subsongs (see real_subsongs).
  int subsongs = 1;
  std::vector<int> subsong_orders;  // the order each offered subsong starts at
  // Every subsong the library finds, fragments included, in its order.
  std::vector<SubsongPart> parts;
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
  int subsong = 0;            // 0-based among the offered subsongs
  int part = 0;               // the library's subsong playing (ModuleInfo::parts)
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

  // How the song goes on at its end (LoopMode::All unless told).
  void set_loop_mode(LoopMode mode);
  LoopMode loop_mode() const { return mode_; }
  // Repeat when true, All when false.
  void set_looping(bool looping) { set_loop_mode(looping ? LoopMode::Repeat : LoopMode::All); }
  // The render settings, applied from the next sample on.
  void apply(const RenderSettings& settings);
  const RenderSettings& settings() const { return settings_; }
  // Plays one offered subsong from its start (clamped); what follows its
  // end is the loop mode's. -1: the whole file from its start, as the
  // library plays all subsongs in a row (the default).
  void select_subsong(int subsong);
  // Channels silenced in the mix (0-based); out of range is ignored.
  void set_channel_muted(int channel, bool muted);
  bool channel_muted(int channel) const;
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
  explicit ModuleEngine(std::unique_ptr<openmpt::module_ext> module);
  std::size_t render_once(const SampleFormat& format, int16_t* out, std::size_t frames);
  void select_part(int part);
  void configure_end();        // repeat count and what the library does at the end
  void follow_position();      // moves part_ on as the library crosses into the next
  void place_after_seek();     // part_ and pass_start_ after a jump
  // Frames left before the part playing ends, where the library would go
  // on into the next one but the loop mode ends there; SIZE_MAX elsewhere.
  std::size_t frames_to_stop(int rate) const;
  const SubsongPart& playing_part() const { return info_.parts[static_cast<std::size_t>(part_)]; }

  std::unique_ptr<openmpt::module_ext> module_;
  openmpt::ext::interactive* interactive_ = nullptr;
  ModuleInfo info_;
  RenderSettings settings_;
  LoopMode mode_ = LoopMode::All;
  bool whole_file_ = true;     // the library's own run through every part (subsong -1)
  int part_ = 0;               // the part playing
  double pass_start_ = 0;      // library position at which its pass started
  std::vector<bool> muted_;
};

}  // namespace audio
