// Publishing what plays: a snapshot of the player turned into the
// segment's fields, written under the sequence counter.
#include "status_publisher.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>

#include "common/screen/cp437.h"
#include "common/segment/segment.h"

namespace intromod {
namespace {

uint16_t count16(int value) { return static_cast<uint16_t>(std::clamp(value, 0, 0xFFFF)); }

uint32_t milliseconds(double seconds) {
  if (!(seconds > 0)) return 0;
  return static_cast<uint32_t>(std::min(seconds * 1000.0, 4.0e9));
}

void publish_now(const music_status::Fields& fields) {
  // Asked for each time: the segment may have moved to a shared file.
  music_status::publish(segment::get()->music, fields);
}

}  // namespace

music_status::Fields status_fields(const audio::ModuleInfo& info, const audio::ModulePosition& position,
                                   const std::string& title, double elapsed_seconds) {
  music_status::Fields f{};
  f.playing = 1;
  const int channels = std::min<int>(music_status::kMaxChannels, static_cast<int>(position.levels.size()));
  f.channels = static_cast<uint8_t>(channels);
  for (int c = 0; c < channels; ++c) {
    const double level = std::clamp(static_cast<double>(position.levels[static_cast<std::size_t>(c)]), 0.0, 1.0);
    f.levels[c] = static_cast<uint8_t>(std::lround(level * 255));
  }
  f.subsong = count16(position.subsong + 1);
  f.subsongs = count16(info.subsongs);
  f.order = count16(position.order);
  f.orders = count16(info.orders);
  f.row = count16(position.row);
  f.rows = count16(position.rows);
  f.elapsed_ms = milliseconds(elapsed_seconds);
  f.duration_ms = milliseconds(info.duration);
  const std::string shown = cp437::from_utf8(title);
  std::strncpy(f.title, shown.c_str(), music_status::kTitleLength - 1);
  music_status::keep_in_bounds(f);
  return f;
}

StatusPublisher::StatusPublisher(const audio::ModulePlayer& player, std::string title)
    : player_(player), title_(std::move(title)) {
  // The first fields before the child starts, so that it finds them.
  if (!player_.playing()) {
    publish_now(music_status::Fields{});
    return;
  }
  publish_now(status_fields(player_.info(), player_.position(), title_, 0));
  thread_ = std::thread([this] { loop(); });
}

StatusPublisher::~StatusPublisher() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_all();
  if (thread_.joinable()) thread_.join();
  publish_now(music_status::Fields{});
}

void StatusPublisher::loop() {
  const auto start = std::chrono::steady_clock::now();
  std::unique_lock lock(mutex_);
  while (!stopping_) {
    const double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    publish_now(status_fields(player_.info(), player_.position(), title_, elapsed));
    wake_.wait_for(lock, std::chrono::milliseconds(kPublishMs), [this] { return stopping_; });
  }
}

}  // namespace intromod
