// libopenmpt behind the engine interface: loading with the decoder's log
// kept for the error line, rendering without dither (so that a render is
// the same every time and equals openmpt123's with --dither 0).
#include "module_engine.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <libopenmpt/libopenmpt.hpp>
#include <sstream>

namespace audio {
namespace {

// No tracker module comes near this; a larger file is refused rather than
// read into memory.
constexpr std::size_t kMaxModuleBytes = 64u << 20;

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

ModuleEngine::ModuleEngine(std::unique_ptr<openmpt::module> module) : module_(std::move(module)) {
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
  // Where each subsong starts, from selecting it; then all of them in
  // order, as openmpt123 plays them.
  info_.subsongs = std::max(1, module_->get_num_subsongs());
  for (int i = 0; i < info_.subsongs; ++i) {
    if (info_.subsongs > 1) module_->select_subsong(i);
    info_.subsong_orders.push_back(info_.subsongs > 1 ? module_->get_current_order() : 0);
  }
  module_->select_subsong(-1);
  info_.duration = module_->get_duration_seconds();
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
    auto module = std::make_unique<openmpt::module>(data, log);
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

void ModuleEngine::set_looping(bool looping) {
  looping_ = looping;
  // One subsong selected ends at its own end: render() goes on to the next.
  module_->set_repeat_count(looping_ && selected_ < 0 ? -1 : 0);
}

void ModuleEngine::apply(const RenderSettings& settings) {
  settings_ = settings;
  module_->set_render_param(openmpt::module::RENDER_INTERPOLATIONFILTER_LENGTH, settings.filter_taps);
  module_->set_render_param(openmpt::module::RENDER_STEREOSEPARATION_PERCENT, settings.stereo_percent);
  module_->set_render_param(openmpt::module::RENDER_VOLUMERAMPING_STRENGTH, settings.ramping);
  module_->ctl_set_boolean("render.resampler.emulate_amiga", settings.amiga);
}

void ModuleEngine::select_subsong(int subsong) {
  if (subsong < -1) subsong = -1;
  if (subsong >= info_.subsongs) subsong = info_.subsongs - 1;
  module_->select_subsong(subsong);
  selected_ = subsong;
  set_looping(looping_);
}

std::size_t ModuleEngine::render_once(const SampleFormat& format, int16_t* out, std::size_t frames) {
  if (format.channels == 1) return module_->read(format.rate, frames, out);
  return module_->read_interleaved_stereo(format.rate, frames, out);
}

std::size_t ModuleEngine::render(const SampleFormat& format, int16_t* out, std::size_t frames) {
  std::size_t done = render_once(format, out, frames);
  // A selected subsong has ended: the next one follows, and after the
  // last, when looping, all of them again.
  while (done < frames && selected_ >= 0) {
    if (selected_ + 1 < info_.subsongs) select_subsong(selected_ + 1);
    else if (looping_) select_subsong(-1);
    else break;
    done += render_once(format, out + done * static_cast<std::size_t>(format.channels), frames - done);
  }
  return done;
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
  p.duration = selected_ >= 0 ? module_->get_duration_seconds() : info_.duration;
  p.subsong = selected_ >= 0 ? selected_ : subsong_of_order(info_.subsong_orders, p.order);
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
