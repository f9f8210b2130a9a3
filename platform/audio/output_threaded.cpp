// The two sinks without a device: a worker thread pulls chunks from the
// fill. The silent sink drops them at the pace of real time, so positions
// and levels move as they would on a card; the WAV sink writes them as fast
// as they come.
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

#include "notes.h"
#include "output.h"
#include "wav_writer.h"

namespace audio {
namespace {

class ThreadedOutput : public Output {
 public:
  ~ThreadedOutput() override { stop(); }

  bool start(const SampleFormat& format, Fill fill) override {
    stop();
    format_ = format;
    fill_ = std::move(fill);
    if (!open_sink()) return false;
    stopping_ = false;
    paused_ = false;
    finished_ = false;
    worker_ = std::thread([this] { run(); });
    return true;
  }

  void set_paused(bool paused) override {
    std::lock_guard lock(mutex_);
    paused_ = paused;
    wake_.notify_all();
  }

  void stop() override {
    {
      std::lock_guard lock(mutex_);
      stopping_ = true;
      wake_.notify_all();
    }
    if (worker_.joinable()) worker_.join();
    close_sink();
  }

  bool finished() const override {
    std::lock_guard lock(mutex_);
    return finished_;
  }

 protected:
  virtual bool open_sink() { return true; }
  virtual void consume(const uint8_t* bytes, std::size_t size) {}
  virtual void close_sink() {}
  SampleFormat format_;

 private:
  void run() {
    using clock = std::chrono::steady_clock;
    // About 20 ms a chunk: fine enough for the levels a player shows.
    const std::size_t chunk = static_cast<std::size_t>(format_.rate / 50 > 0 ? format_.rate / 50 : 1);
    std::vector<uint8_t> buffer(chunk * static_cast<std::size_t>(format_.frame_bytes()));
    auto origin = clock::now();
    uint64_t frames_since_origin = 0;
    for (;;) {
      {
        std::unique_lock lock(mutex_);
        if (paused_ && !stopping_) {
          wake_.wait(lock, [this] { return !paused_ || stopping_; });
          origin = clock::now();
          frames_since_origin = 0;
        }
        if (stopping_) return;
      }
      const std::size_t n = fill_(buffer.data(), chunk);
      consume(buffer.data(), n * static_cast<std::size_t>(format_.frame_bytes()));
      if (n < chunk) {
        std::lock_guard lock(mutex_);
        finished_ = true;
        return;
      }
      if (paced()) {
        frames_since_origin += n;
        auto due = origin + std::chrono::microseconds(frames_since_origin * 1000000 /
                                                      static_cast<uint64_t>(format_.rate));
        std::unique_lock lock(mutex_);
        wake_.wait_until(lock, due, [this] { return stopping_ || paused_; });
      }
    }
  }

  Fill fill_;
  std::thread worker_;
  mutable std::mutex mutex_;
  std::condition_variable wake_;
  bool paused_ = false, stopping_ = false, finished_ = false;
};

class SilentOutput final : public ThreadedOutput {
 public:
  ~SilentOutput() override { stop(); }  // the worker calls our overrides
  const char* name() const override { return "none"; }
  bool paced() const override { return true; }
};

class WavOutput final : public ThreadedOutput {
 public:
  explicit WavOutput(std::string path) : path_(std::move(path)) {}
  ~WavOutput() override { stop(); }
  const char* name() const override { return "wav"; }
  bool paced() const override { return false; }

 protected:
  bool open_sink() override {
    std::string error;
    if (writer_.open(path_, format_, &error)) return true;
    note("Cannot write " + path_ + ": " + error + "; playing silently");
    return false;
  }
  void consume(const uint8_t* bytes, std::size_t size) override {
    if (!failed_ && !writer_.write(bytes, size)) {
      failed_ = true;  // a full disk: the song goes on, unheard
    }
  }
  void close_sink() override { writer_.close(); }

 private:
  std::string path_;
  WavWriter writer_;
  bool failed_ = false;
};

}  // namespace

std::unique_ptr<Output> make_silent_output() { return std::make_unique<SilentOutput>(); }
std::unique_ptr<Output> make_wav_output(const std::string& path) {
  return std::make_unique<WavOutput>(path);
}

}  // namespace audio
