// The two sinks without a device: a worker thread pulls chunks from the
// fill. The silent sink drops them at the pace of real time, so positions
// and levels move as they would on a card; the WAV sink writes them as fast
// as they come.
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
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

// The stream sink: samples go, at the pace of real time, to a local socket
// where a server (pack-web) passes them on to a browser tab. The stream
// opens with "PCM1", the rate (u32 little-endian), channels and bits; then
// the samples in the format's container. A reader that cannot keep up loses
// samples rather than hold the music back.
class StreamOutput final : public ThreadedOutput {
 public:
  explicit StreamOutput(std::string path) : path_(std::move(path)) {}
  ~StreamOutput() override { stop(); }
  const char* name() const override { return "stream"; }
  bool paced() const override { return true; }

 protected:
  bool open_sink() override {
    struct sockaddr_un addr = {};
    addr.sun_family = AF_UNIX;
    if (path_.size() >= sizeof addr.sun_path) {
      note("The sound stream's socket name is too long; playing silently");
      return true;
    }
    std::memcpy(addr.sun_path, path_.c_str(), path_.size() + 1);
    fd_ = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd_ < 0 || connect(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
      note("Cannot reach the sound stream " + path_ + ": " + std::strerror(errno) + "; playing silently");
      close_sink();
      return true;  // silence at the right pace, as with no device
    }
    uint8_t header[12] = {'P', 'C', 'M', '1'};
    const uint32_t rate = static_cast<uint32_t>(format_.rate);
    for (int i = 0; i < 4; ++i) header[4 + i] = static_cast<uint8_t>(rate >> (8 * i));
    header[8] = static_cast<uint8_t>(format_.channels);
    header[9] = static_cast<uint8_t>(format_.bits);
    if (send(fd_, header, sizeof header, MSG_NOSIGNAL) != static_cast<ssize_t>(sizeof header)) close_sink();
    return true;
  }
  void consume(const uint8_t* bytes, std::size_t size) override {
    if (fd_ < 0) return;
    // Whole frames only, so that the reader never loses its place.
    const std::size_t frame = static_cast<std::size_t>(format_.frame_bytes());
    while (size >= frame) {
      ssize_t n = send(fd_, bytes, size - size % frame, MSG_NOSIGNAL | MSG_DONTWAIT);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return;  // dropped
      if (n <= 0) {
        close_sink();
        return;
      }
      if (static_cast<std::size_t>(n) % frame != 0) {
        // A frame cut in two: the rest of it must follow before anything else.
        std::size_t rest = frame - static_cast<std::size_t>(n) % frame;
        if (send(fd_, bytes + n, rest, MSG_NOSIGNAL) != static_cast<ssize_t>(rest)) {
          close_sink();
          return;
        }
        n += static_cast<ssize_t>(rest);
      }
      bytes += n;
      size -= static_cast<std::size_t>(n);
    }
  }
  void close_sink() override {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
  }

 private:
  std::string path_;
  int fd_ = -1;
};

}  // namespace

std::unique_ptr<Output> make_stream_output(const std::string& path) {
  return std::make_unique<StreamOutput>(path);
}

std::unique_ptr<Output> make_silent_output() { return std::make_unique<SilentOutput>(); }
std::unique_ptr<Output> make_wav_output(const std::string& path) {
  return std::make_unique<WavOutput>(path);
}

}  // namespace audio
