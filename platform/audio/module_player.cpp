// The background player: the output pulls, the engine renders, the samples
// are scaled and cut to the device's depth on the way.
#include "module_player.h"

#include <algorithm>
#include <cstdlib>

#include "notes.h"

namespace audio {
namespace {

// Players still playing when the program leaves through exit() (the break
// key, an error path) are stopped from an exit handler, so that no output
// thread renders while the program is torn down and a WAV file is closed.
struct Playing {
  std::mutex mutex;
  std::vector<ModulePlayer*> players;
};
Playing& playing_now() {
  static Playing* p = new Playing;  // never destroyed: exit handlers use it
  return *p;
}
void stop_all_at_exit() {
  std::vector<ModulePlayer*> players;
  {
    std::lock_guard lock(playing_now().mutex);
    players = playing_now().players;
  }
  for (ModulePlayer* player : players) player->stop();
}
void add_playing(ModulePlayer* player) {
  static bool registered = (std::atexit(stop_all_at_exit), true);
  (void)registered;
  std::lock_guard lock(playing_now().mutex);
  playing_now().players.push_back(player);
}
void remove_playing(ModulePlayer* player) {
  std::lock_guard lock(playing_now().mutex);
  auto& v = playing_now().players;
  v.erase(std::remove(v.begin(), v.end(), player), v.end());
}

}  // namespace

ModulePlayer::ModulePlayer() = default;
ModulePlayer::~ModulePlayer() { stop(); }

void ModulePlayer::start(std::unique_ptr<ModuleEngine> engine, const SampleFormat& format,
                         LoopMode mode, std::unique_ptr<Output> output) {
  stop();
  if (!engine) return;
  format_ = format;
  paused_ = false;
  block_frames_ = block_used_ = 0;
  engine_ended_ = false;
  std::vector<std::string> complaints;
  engine->apply(render_settings_from_environment(&complaints));
  for (const std::string& complaint : complaints) note(complaint + "; the default is used");
  output_ = output ? std::move(output) : open_output();
  paced_ = output_->paced();
  engine->set_loop_mode(paced_ || mode != LoopMode::Repeat ? mode : LoopMode::All);
  engine_ = std::move(engine);
  add_playing(this);
  Output::Fill pull = [this](uint8_t* out, std::size_t frames) { return fill(out, frames); };
  if (!output_->start(format_, pull)) {
    // The note is given; the song goes on in silence at its own pace.
    output_ = make_silent_output();
    paced_ = true;
    engine_->set_loop_mode(mode);
    output_->start(format_, pull);
  }
}

void ModulePlayer::stop() {
  remove_playing(this);
  if (output_) output_->stop();
  output_.reset();
  std::lock_guard lock(mutex_);
  engine_.reset();
}

std::size_t ModulePlayer::fill(uint8_t* out, std::size_t frames) {
  std::lock_guard lock(mutex_);
  if (!engine_) return 0;
  const std::size_t channels = static_cast<std::size_t>(format_.channels);
  const std::size_t frame_bytes = static_cast<std::size_t>(format_.frame_bytes());
  std::size_t written = 0;
  while (written < frames) {
    if (block_used_ == block_frames_) {
      if (engine_ended_) break;
      block_.resize(kBlockFrames * channels);
      block_frames_ = engine_->render(format_, block_.data(), kBlockFrames);
      block_used_ = 0;
      if (block_frames_ < kBlockFrames) engine_ended_ = true;
      if (block_frames_ == 0) break;
    }
    const std::size_t n = std::min(frames - written, block_frames_ - block_used_);
    convert_samples(block_.data() + block_used_ * channels, n * channels, format_, volume_.load(),
                    out + written * frame_bytes);
    block_used_ += n;
    written += n;
  }
  return written;
}

void ModulePlayer::set_paused(bool paused) {
  paused_ = paused;
  if (output_) output_->set_paused(paused);
}

void ModulePlayer::set_volume(int percent) {
  volume_.store(percent < 0 ? 0 : percent > 100 ? 100 : percent);
}

bool ModulePlayer::finished() const { return output_ && output_->finished(); }

const ModuleInfo& ModulePlayer::info() const { return engine_->info(); }

ModulePosition ModulePlayer::position() const {
  std::lock_guard lock(mutex_);
  return engine_ ? engine_->position() : ModulePosition{};
}

void ModulePlayer::seek_order(int order) {
  std::lock_guard lock(mutex_);
  if (engine_) jump(order);
}

void ModulePlayer::step_order(int delta) {
  std::lock_guard lock(mutex_);
  if (engine_) jump(engine_->position().order + delta);
}

void ModulePlayer::step_subsong(int delta) {
  std::lock_guard lock(mutex_);
  if (!engine_) return;
  // Past the first or the last there is nothing to select: the song goes
  // on (a module of one subsong is not started again).
  const int target = engine_->position().subsong + delta;
  if (target < 0 || target >= engine_->info().subsongs) return;
  engine_->select_subsong(target);
  drop_block();
}

void ModulePlayer::set_loop_mode(LoopMode mode) {
  std::lock_guard lock(mutex_);
  if (!engine_) return;
  engine_->set_loop_mode(paced_ || mode != LoopMode::Repeat ? mode : LoopMode::All);
  // A render that stopped where the old mode ended goes on, if the output
  // has not yet played out.
  engine_ended_ = false;
}

LoopMode ModulePlayer::loop_mode() const {
  std::lock_guard lock(mutex_);
  return engine_ ? engine_->loop_mode() : LoopMode::All;
}

void ModulePlayer::set_channel_muted(int channel, bool muted) {
  std::lock_guard lock(mutex_);
  if (engine_) engine_->set_channel_muted(channel, muted);
}

bool ModulePlayer::channel_muted(int channel) const {
  std::lock_guard lock(mutex_);
  return engine_ && engine_->channel_muted(channel);
}

void ModulePlayer::apply(const RenderSettings& settings) {
  std::lock_guard lock(mutex_);
  if (engine_) engine_->apply(settings);
}

RenderSettings ModulePlayer::settings() const {
  std::lock_guard lock(mutex_);
  return engine_ ? engine_->settings() : RenderSettings{};
}

std::vector<PatternCell> ModulePlayer::pattern_cells(int pattern, int first_row, int rows,
                                                     int first_channel, int channels, int width) const {
  std::lock_guard lock(mutex_);
  if (!engine_) return {};
  return engine_->pattern_cells(pattern, first_row, rows, first_channel, channels, width);
}

void ModulePlayer::jump(int order) {
  engine_->seek_order(order);
  drop_block();
}

void ModulePlayer::drop_block() {
  // What was rendered before a jump is dropped, so that it is heard at once.
  block_frames_ = block_used_ = 0;
  engine_ended_ = false;
}

}  // namespace audio
