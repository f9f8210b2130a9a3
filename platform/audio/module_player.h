// A module playing in the background: the engine, the output PACK_AUDIO
// chose, the volume and the pause. The output's thread renders through the
// player's lock; the caller reads positions and seeks under the same lock.
//
// The engine renders in blocks of kBlockFrames, whatever the output asks
// for: libopenmpt's samples depend a little on the block size, and with the
// block openmpt123 uses, our output equals its render sample for sample.
//
// A player still playing when the program leaves through exit() is stopped
// by an exit handler of the library (a WAV file is then closed properly).
//
// Repeating on an output that is not paced (the WAV sink) plays one pass of
// every subsong: a loop rendered as fast as decoding runs would only fill
// the disk.
#pragma once
#include <atomic>
#include <memory>
#include <mutex>
#include <vector>

#include "module_engine.h"
#include "output.h"
#include "sample_format.h"

namespace audio {

class ModulePlayer {
 public:
  static constexpr std::size_t kBlockFrames = 1024;

  ModulePlayer();
  ~ModulePlayer();  // stops
  ModulePlayer(const ModulePlayer&) = delete;
  ModulePlayer& operator=(const ModulePlayer&) = delete;

  // Starts playing on the output of PACK_AUDIO (or on `output` when given).
  // When the device cannot play, a note has been given and the song goes on
  // in silence, so the caller never has to care.
  void start(std::unique_ptr<ModuleEngine> engine, const SampleFormat& format, LoopMode mode,
             std::unique_ptr<Output> output = nullptr);
  // Looping: LoopMode::Repeat; else LoopMode::All.
  void start(std::unique_ptr<ModuleEngine> engine, const SampleFormat& format, bool looping,
             std::unique_ptr<Output> output = nullptr) {
    start(std::move(engine), format, looping ? LoopMode::Repeat : LoopMode::All, std::move(output));
  }
  void stop();
  bool playing() const { return engine_ != nullptr; }

  void set_paused(bool paused);
  bool paused() const { return paused_; }
  void set_volume(int percent);  // clamped to 0..100
  int volume() const { return volume_.load(); }

  // The song has played to its end (never while looping on a paced output).
  bool finished() const;
  const Output* output() const { return output_.get(); }
  const SampleFormat& format() const { return format_; }

  const ModuleInfo& info() const;  // only while playing
  ModulePosition position() const;
  void seek_order(int order);
  // The next or previous order from the one playing now.
  void step_order(int delta);
  // Selects the subsong `delta` away from the one playing now; nothing
  // past the first or the last.
  void step_subsong(int delta);

  void set_loop_mode(LoopMode mode);
  LoopMode loop_mode() const;
  void set_channel_muted(int channel, bool muted);
  bool channel_muted(int channel) const;

  void apply(const RenderSettings& settings);
  RenderSettings settings() const;
  std::vector<PatternCell> pattern_cells(int pattern, int first_row, int rows, int first_channel,
                                         int channels, int width) const;

 private:
  std::size_t fill(uint8_t* out, std::size_t frames);
  void jump(int order);  // under the lock
  void drop_block();     // under the lock

  mutable std::mutex mutex_;
  std::unique_ptr<ModuleEngine> engine_;
  std::unique_ptr<Output> output_;
  SampleFormat format_;
  std::vector<int16_t> block_;        // the rendered block being handed out
  std::size_t block_frames_ = 0;      // frames in it
  std::size_t block_used_ = 0;        // frames already handed out
  bool engine_ended_ = false;
  bool paced_ = true;                 // of the output playing
  std::atomic<int> volume_{100};
  bool paused_ = false;
};

}  // namespace audio
