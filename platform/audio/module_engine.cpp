// libopenmpt behind the engine interface: loading with the decoder's log
// kept for the error line, rendering without dither (so that a render is
// the same every time and equals openmpt123's with --dither 0).
#include "module_engine.h"

#include <sys/stat.h>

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
  info_.duration = module_->get_duration_seconds();
  info_.sample_names = module_->get_sample_names();
  info_.instrument_names = module_->get_instrument_names();
  module_->ctl_set_integer("dither", 0);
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

void ModuleEngine::set_looping(bool looping) { module_->set_repeat_count(looping ? -1 : 0); }

std::size_t ModuleEngine::render(const SampleFormat& format, int16_t* out, std::size_t frames) {
  if (format.channels == 1) return module_->read(format.rate, frames, out);
  return module_->read_interleaved_stereo(format.rate, frames, out);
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

}  // namespace audio
