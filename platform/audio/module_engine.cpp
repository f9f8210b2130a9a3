// libopenmpt behind the engine interface: loading with the decoder's log
// kept for the error line, rendering without dither (so that a render is
// the same every time and equals openmpt123's with --dither 0).
#include "module_engine.h"

#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <libopenmpt/libopenmpt.hpp>
#include <libopenmpt/libopenmpt_ext.hpp>
#include <sstream>

namespace audio {
namespace {

// No tracker module comes near this; a larger file is refused rather than
// read into memory.
constexpr std::size_t kMaxModuleBytes = 64u << 20;

// What get_order_pattern gives for the end marker "---" of an order list.
constexpr int kEndMarkerPattern = 0xFFFF;

std::string last_line(const std::string& log) {
  std::string text = log;
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
  auto cut = text.rfind('\n');
  return cut == std::string::npos ? text : text.substr(cut + 1);
}

bool read_file(const std::string& path, std::vector<std::byte>& data, std::size_t limit,
               std::string* error) {
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) {
    if (error) *error = "cannot be read";
    return false;
  }
  data.clear();
  std::byte buffer[65536];
  std::size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) {
    if (data.size() + n > limit) {
      data.insert(data.end(), buffer, buffer + (limit - data.size()));
      break;
    }
    data.insert(data.end(), buffer, buffer + n);
  }
  bool failed = std::ferror(f) != 0;
  std::fclose(f);
  if (failed) {
    if (error) *error = "cannot be read";
    return false;
  }
  return true;
}

}  // namespace

ModuleEngine::ModuleEngine(std::unique_ptr<openmpt::module_ext> module) : module_(std::move(module)) {
  interactive_ = static_cast<openmpt::ext::interactive*>(module_->get_interface(openmpt::ext::interactive_id));
  info_.title = module_->get_metadata("title");
  info_.format = module_->get_metadata("type_long");
  info_.format_short = module_->get_metadata("type");
  info_.channels = module_->get_num_channels();
  info_.orders = module_->get_num_orders();
  info_.patterns = module_->get_num_patterns();
  info_.sample_names = module_->get_sample_names();
  info_.instrument_names = module_->get_instrument_names();
  info_.message = module_->get_metadata("message_raw");
  module_->ctl_set_integer("dither", 0);
  // Where each of the library's subsongs starts and how long it lasts,
  // from selecting it; then all of them in order, as openmpt123 plays them.
  const int count = std::max(1, module_->get_num_subsongs());
  for (int i = 0; i < count; ++i) {
    if (count > 1) module_->select_subsong(i);
    SubsongPart part;
    part.order = count > 1 ? module_->get_current_order() : 0;
    part.duration = module_->get_duration_seconds();
    part.after_end_marker = part.order > 0 && module_->get_order_pattern(part.order - 1) == kEndMarkerPattern;
    info_.parts.push_back(part);
  }
  mark_offered(info_.parts);
  info_.subsongs = 0;
  for (const SubsongPart& part : info_.parts)
    if (part.offered) {
      ++info_.subsongs;
      info_.subsong_orders.push_back(part.order);
    }
  module_->select_subsong(-1);
  info_.duration = module_->get_duration_seconds();
  muted_.assign(static_cast<std::size_t>(std::max(0, info_.channels)), false);
  configure_end();
}

ModuleEngine::~ModuleEngine() = default;

bool ModuleEngine::recognised(const std::string& path) {
  struct stat st{};
  if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_size == 0) return false;
  std::vector<std::byte> head;
  if (!read_file(path, head, openmpt::probe_file_header_get_recommended_size(), nullptr))
    return false;
  int result = openmpt::probe_file_header(openmpt::probe_file_header_flags_default2, head.data(),
                                          head.size(), static_cast<uint64_t>(st.st_size));
  return result == openmpt::probe_file_header_result_success;
}

std::unique_ptr<ModuleEngine> ModuleEngine::load(const std::string& path, std::string* error) {
  struct stat st{};
  if (::stat(path.c_str(), &st) != 0) {
    if (error) *error = "not found";
    return nullptr;
  }
  if (S_ISDIR(st.st_mode)) {
    if (error) *error = "is a directory";
    return nullptr;
  }
  if (!S_ISREG(st.st_mode)) {
    if (error) *error = "not a module";
    return nullptr;
  }
  if (st.st_size == 0) {
    if (error) *error = "empty file";
    return nullptr;
  }
  if (static_cast<uint64_t>(st.st_size) > kMaxModuleBytes) {
    if (error) *error = "too large for a module";
    return nullptr;
  }
  std::vector<std::byte> data;
  if (!read_file(path, data, kMaxModuleBytes, error)) return nullptr;
  std::ostringstream log;
  try {
    auto module = std::make_unique<openmpt::module_ext>(data, log);
    return std::unique_ptr<ModuleEngine>(new ModuleEngine(std::move(module)));
  } catch (const openmpt::exception& e) {
    // libopenmpt says "could not open" for a file of no format it knows.
    std::string why = last_line(log.str());
    if (error) *error = ModuleEngine::recognised(path) ? "damaged module" + (why.empty() ? std::string() : " (" + why + ")")
                                                     : "not a module";
    return nullptr;
  } catch (const std::exception& e) {
    if (error) *error = std::string("cannot be played (") + e.what() + ")";
    return nullptr;
  }
}

int subsong_of_order(const std::vector<int>& subsong_orders, int order) {
  int found = 0, start = -1;
  for (std::size_t i = 0; i < subsong_orders.size(); ++i)
    if (subsong_orders[i] <= order && subsong_orders[i] > start) {
      start = subsong_orders[i];
      found = static_cast<int>(i);
    }
  return found;
}

void mark_offered(std::vector<SubsongPart>& parts) {
  for (std::size_t i = 0; i < parts.size(); ++i) {
    SubsongPart& part = parts[i];
    part.offered = i == 0 || part.duration >= kShortestSubsong || part.after_end_marker || part.order == 0;
  }
}

int offered_index(const std::vector<SubsongPart>& parts, int part) {
  int index = -1;
  for (int i = 0; i <= part && i < static_cast<int>(parts.size()); ++i)
    if (parts[static_cast<std::size_t>(i)].offered) ++index;
  return std::max(0, index);
}

const char* loop_mode_name(LoopMode mode) {
  switch (mode) {
    case LoopMode::Once: return "once";
    case LoopMode::All: return "all";
    case LoopMode::Repeat: return "repeat";
  }
  return "all";
}

LoopMode next_loop_mode(LoopMode mode) {
  switch (mode) {
    case LoopMode::Once: return LoopMode::All;
    case LoopMode::All: return LoopMode::Repeat;
    case LoopMode::Repeat: return LoopMode::Once;
  }
  return LoopMode::All;
}

void ModuleEngine::set_loop_mode(LoopMode mode) {
  mode_ = mode;
  configure_end();
}

void ModuleEngine::configure_end() {
  // Repeat: the library loops the part playing, whether it runs through
  // the whole file or plays one part alone.
  module_->set_repeat_count(mode_ == LoopMode::Repeat ? -1 : 0);
  // A part played alone that the next one follows ends where it ends: the
  // library would fade out a tenth of a second of what comes after it.
  const bool next_follows = !whole_file_ && mode_ == LoopMode::All &&
                            part_ + 1 < static_cast<int>(info_.parts.size());
  module_->ctl_set_text("play.at_end", next_follows ? "stop" : "fadeout");
}

void ModuleEngine::apply(const RenderSettings& settings) {
  settings_ = settings;
  module_->set_render_param(openmpt::module::RENDER_INTERPOLATIONFILTER_LENGTH, settings.filter_taps);
  module_->set_render_param(openmpt::module::RENDER_STEREOSEPARATION_PERCENT, settings.stereo_percent);
  module_->set_render_param(openmpt::module::RENDER_VOLUMERAMPING_STRENGTH, settings.ramping);
  module_->ctl_set_boolean("render.resampler.emulate_amiga", settings.amiga);
}

void ModuleEngine::select_subsong(int subsong) {
  if (subsong < 0) {
    whole_file_ = true;
    module_->select_subsong(-1);
    part_ = 0;
    pass_start_ = 0;
    configure_end();
    return;
  }
  subsong = std::min(subsong, info_.subsongs - 1);
  int part = 0;
  for (int i = 0, seen = -1; i < static_cast<int>(info_.parts.size()); ++i)
    if (info_.parts[static_cast<std::size_t>(i)].offered && ++seen == subsong) {
      part = i;
      break;
    }
  select_part(part);
}

void ModuleEngine::select_part(int part) {
  whole_file_ = false;
  module_->select_subsong(part);
  part_ = part;
  pass_start_ = 0;
  configure_end();
}

void ModuleEngine::set_channel_muted(int channel, bool muted) {
  if (channel < 0 || channel >= static_cast<int>(muted_.size())) return;
  muted_[static_cast<std::size_t>(channel)] = muted;
  if (interactive_) interactive_->set_channel_mute_status(channel, muted);
}

bool ModuleEngine::channel_muted(int channel) const {
  return channel >= 0 && channel < static_cast<int>(muted_.size()) && muted_[static_cast<std::size_t>(channel)];
}

std::size_t ModuleEngine::render_once(const SampleFormat& format, int16_t* out, std::size_t frames) {
  if (format.channels == 1) return module_->read(format.rate, frames, out);
  return module_->read_interleaved_stereo(format.rate, frames, out);
}

std::size_t ModuleEngine::frames_to_stop(int rate) const {
  // Running through the whole file the library goes straight on into the
  // next part; playing once, the render ends where that part begins.
  if (!whole_file_ || mode_ != LoopMode::Once || part_ + 1 >= static_cast<int>(info_.parts.size()))
    return SIZE_MAX;
  const double left = pass_start_ + playing_part().duration - module_->get_position_seconds();
  if (!(left > 0)) return 0;
  return static_cast<std::size_t>(std::llround(left * rate));
}

void ModuleEngine::follow_position() {
  // The library does not say which part it plays while it runs through
  // the whole file: it plays them in order, each for its duration, so the
  // part follows from the time since the one playing began. Looping, the
  // same part begins again.
  if (!whole_file_) return;
  constexpr double kSlack = 1e-6;
  const double now = module_->get_position_seconds();
  for (;;) {
    const double duration = playing_part().duration;
    if (!(duration > 0) || now - pass_start_ < duration - kSlack) return;
    if (mode_ == LoopMode::Once) return;  // the render stops here
    if (mode_ == LoopMode::Repeat) {
      pass_start_ += duration;
      continue;
    }
    if (part_ + 1 >= static_cast<int>(info_.parts.size())) return;
    pass_start_ += duration;
    ++part_;
  }
}

std::size_t ModuleEngine::render(const SampleFormat& format, int16_t* out, std::size_t frames) {
  const std::size_t channels = static_cast<std::size_t>(format.channels);
  std::size_t done = 0;
  while (done < frames) {
    const std::size_t want = std::min(frames - done, frames_to_stop(format.rate));
    if (want == 0) break;
    const std::size_t n = render_once(format, out + done * channels, want);
    done += n;
    follow_position();
    if (n == want) continue;
    // The library has ended the part it played alone: the next one
    // follows when every subsong is to play.
    if (!whole_file_ && mode_ == LoopMode::All && part_ + 1 < static_cast<int>(info_.parts.size())) {
      select_part(part_ + 1);
      continue;
    }
    break;
  }
  return done;
}

void ModuleEngine::place_after_seek() {
  // After a jump the library counts the time from the start of the part
  // holding the order: a part that starts there at time 0, else the one
  // starting last at or before the order that lasts long enough to reach
  // it (a song that jumped over a fragment still holds the orders after it).
  const int order = module_->get_current_order();
  const double at = module_->get_position_seconds();
  int found = -1;
  const int count = static_cast<int>(info_.parts.size());
  for (int k = 0; k < count && found < 0; ++k)
    if (info_.parts[static_cast<std::size_t>(k)].order == order && at < 1e-6) found = k;
  for (int k = 0; k < count && found < 0; ++k) {
    const SubsongPart& part = info_.parts[static_cast<std::size_t>(k)];
    if (part.order > order || !(at < part.duration)) continue;
    bool later = false;
    for (int j = 0; j < count; ++j) {
      const SubsongPart& other = info_.parts[static_cast<std::size_t>(j)];
      if (j != k && other.order <= order && other.order > part.order && at < other.duration) later = true;
    }
    if (!later) found = k;
  }
  if (found < 0) {
    std::vector<int> starts;
    for (const SubsongPart& part : info_.parts) starts.push_back(part.order);
    found = subsong_of_order(starts, order);
  }
  part_ = found;
  pass_start_ = 0;  // the library's clock starts again with that part
  configure_end();
}

ModulePosition ModuleEngine::position() const {
  ModulePosition p;
  p.order = module_->get_current_order();
  p.pattern = module_->get_current_pattern();
  p.row = module_->get_current_row();
  p.rows = module_->get_pattern_num_rows(p.pattern);
  p.speed = module_->get_current_speed();
  p.tempo = module_->get_current_tempo();
  p.seconds = module_->get_position_seconds();
  p.duration = whole_file_ ? info_.duration : playing_part().duration;
  p.part = part_;
  p.subsong = offered_index(info_.parts, part_);
  p.levels.resize(static_cast<std::size_t>(info_.channels));
  for (int c = 0; c < info_.channels; ++c)
    p.levels[static_cast<std::size_t>(c)] = module_->get_current_channel_vu_mono(c);
  return p;
}

void ModuleEngine::seek_order(int order) {
  if (info_.orders <= 0) return;
  if (order < 0) order = 0;
  if (order >= info_.orders) order = info_.orders - 1;
  module_->set_position_order_row(order, 0);
  place_after_seek();
}

std::vector<PatternCell> ModuleEngine::pattern_cells(int pattern, int first_row, int rows,
                                                     int first_channel, int channels, int width) const {
  std::vector<PatternCell> cells;
  const bool known = pattern >= 0 && pattern < info_.patterns;
  const int pattern_rows = known ? module_->get_pattern_num_rows(pattern) : 0;
  for (int r = first_row; r < first_row + rows; ++r)
    for (int c = first_channel; c < first_channel + channels; ++c) {
      if (r < 0 || r >= pattern_rows || c < 0 || c >= info_.channels) {
        cells.push_back({});
        continue;
      }
      const auto w = static_cast<std::size_t>(width);
      cells.push_back({module_->format_pattern_row_channel(pattern, r, c, w, true),
                       module_->highlight_pattern_row_channel(pattern, r, c, w, true)});
    }
  return cells;
}

}  // namespace audio
