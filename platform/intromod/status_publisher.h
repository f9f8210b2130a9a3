// The music runner's part of the now-playing screen: while the song plays,
// a thread of its own publishes the title, position, elapsed time and
// channel levels in the console segment, kPublishMs apart, and at the end
// says that nothing plays.
#pragma once
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

#include "module_player.h"
#include "common/segment/music_status.h"

namespace intromod {

constexpr int kPublishMs = 40;

// The fields for one moment of a song: levels as 0..255 of full scale.
music_status::Fields status_fields(const audio::ModuleInfo& info, const audio::ModulePosition& position,
                                   const std::string& title, double elapsed_seconds);

class StatusPublisher {
 public:
  // `player` may be idle (no music): then "nothing plays" is published.
  StatusPublisher(const audio::ModulePlayer& player, std::string title);
  ~StatusPublisher();  // stops the thread; publishes that nothing plays
  StatusPublisher(const StatusPublisher&) = delete;
  StatusPublisher& operator=(const StatusPublisher&) = delete;

 private:
  void loop();

  const audio::ModulePlayer& player_;
  std::string title_;
  std::mutex mutex_;
  std::condition_variable wake_;
  bool stopping_ = false;
  std::thread thread_;
};

}  // namespace intromod
