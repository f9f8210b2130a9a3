// Where "type" sends a file's bytes: the console's ANSI.SYS stream, at the
// speed PACK_BAUD names (a modem's pace, skipped with Esc) or at once.
#pragma once
#include <string_view>

#include "common/console/baud_rate.h"
#include "common/console/console.h"
#include "common/console/paced_output.h"

namespace doscmd {

// The console as a paced line: the monotonic clock, the stream written
// into the console and shown by its flush, and waits that read the
// keyboard, so the break key works, other keys stay in the type-ahead and
// Esc is taken as the skip key.
class ConsolePacing final : public paced::PacingIo {
 public:
  int64_t now_ns() override;
  void send(std::string_view bytes) override;
  void show() override;
  bool wait_until(int64_t deadline_ns) override;
};

// Paced, each byte reaches the terminal at its time: the text screen shows
// every byte at once, the pixel screen the newest state once a frame. At
// full speed the console flushes when its buffer fills (and at the next
// key wait).
class TypeOutput {
 public:
  explicit TypeOutput(baud_rate::Setting speed)
      : writer_(speed.bits_per_second, io_, speed.bits_per_second > 0 ? console::stream_flush_interval_ns() : 0) {}
  void write(std::string_view bytes) { writer_.write(bytes); }
  // After the last write: the screen as the stream left it, shown.
  void finish() { writer_.finish(); }

 private:
  ConsolePacing io_;
  paced::PacedWriter writer_;
};

}  // namespace doscmd
