// Bytes sent at the pace of a serial line: byte k (from 0) of a stream goes
// out when its ten bits would have arrived, (k + 1) * 10 / N seconds after
// the start at N bits per second. Each wake-up sends what is due, so a late
// wake-up catches up without the pace drifting. The skip key sends the
// rest at once. The clock, the output and the wait are behind PacingIo, so
// the schedule is tested against a clock of the test's own.
//
// What is sent is shown (sent on to the terminal) at most once per show
// interval: with an interval of 0 after every send, as a text screen shows
// each byte; with a longer one (the pixel screen, where each show is an
// image) the newest bytes wait at most that long, the writer waking for
// them between bytes, and finish() shows what is left at once.
#pragma once
#include <cstdint>
#include <string_view>

namespace paced {

class PacingIo {
 public:
  virtual ~PacingIo() = default;
  virtual int64_t now_ns() = 0;                   // a monotonic clock
  virtual void send(std::string_view bytes) = 0;  // into the screen
  virtual void show() = 0;                        // what was sent, out to the terminal
  // Waits until `deadline_ns` at most (it may return earlier, when a key
  // comes); gives true when the skip key was typed.
  virtual bool wait_until(int64_t deadline_ns) = 0;
};

class PacedWriter {
 public:
  // bits_per_second 0: everything at once, and nothing shown here (the
  // screen's own flushes show it).
  PacedWriter(int bits_per_second, PacingIo& io, int64_t show_interval_ns = 0);
  // Sends the bytes on the schedule, which goes on across calls.
  void write(std::string_view bytes);
  // The end of the stream: what is not shown yet is shown now.
  void finish();
  bool skipped() const { return full_speed_; }
  // When byte `index` of the stream is due, counted from the start.
  int64_t due_ns(uint64_t index) const;

 private:
  uint64_t due_by(int64_t now_ns) const;  // bytes due by then
  void sent_at(int64_t now_ns);           // bytes went into the screen: shown if it is time
  void show();
  int bits_per_second_;
  PacingIo& io_;
  int64_t start_ns_;
  uint64_t sent_ = 0;
  bool full_speed_;
  int64_t show_interval_ns_;
  bool unshown_ = false;     // bytes sent since the last show
  bool ever_shown_ = false;
  int64_t shown_ns_ = 0;     // when the last show ended
};

}  // namespace paced
