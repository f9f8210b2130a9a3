// Bytes sent at the pace of a serial line: byte k (from 0) of a stream goes
// out when its ten bits would have arrived, (k + 1) * 10 / N seconds after
// the start at N bits per second. Each wake-up sends what is due, so a late
// wake-up catches up without the pace drifting. The skip key sends the
// rest at once. The clock, the output and the wait are behind PacingIo, so
// the schedule is tested against a clock of the test's own.
#pragma once
#include <cstdint>
#include <string_view>

namespace paced {

class PacingIo {
 public:
  virtual ~PacingIo() = default;
  virtual int64_t now_ns() = 0;                   // a monotonic clock
  virtual void send(std::string_view bytes) = 0;  // out to the terminal at once
  // Waits until `deadline_ns` at most (it may return earlier, when a key
  // comes); gives true when the skip key was typed.
  virtual bool wait_until(int64_t deadline_ns) = 0;
};

class PacedWriter {
 public:
  // bits_per_second 0: everything at once.
  PacedWriter(int bits_per_second, PacingIo& io);
  // Sends the bytes on the schedule, which goes on across calls.
  void write(std::string_view bytes);
  bool skipped() const { return full_speed_; }
  // When byte `index` of the stream is due, counted from the start.
  int64_t due_ns(uint64_t index) const;

 private:
  uint64_t due_by(int64_t now_ns) const;  // bytes due by then
  int bits_per_second_;
  PacingIo& io_;
  int64_t start_ns_;
  uint64_t sent_ = 0;
  bool full_speed_;
};

}  // namespace paced
