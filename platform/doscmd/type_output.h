// Where "type" sends a file's bytes: the console's ANSI.SYS stream, at the
// speed PACK_BAUD names (a modem's pace, skipped with Esc) or at once.
#pragma once
#include <string_view>

#include "common/baud_rate.h"
#include "common/paced_output.h"

namespace doscmd {

// The console as a paced line: the monotonic clock, the stream written and
// flushed at once, and waits that read the keyboard, so the break key works,
// other keys stay in the type-ahead and Esc is taken as the skip key.
class ConsolePacing final : public paced::PacingIo {
 public:
  explicit ConsolePacing(bool paced) : paced_(paced) {}
  int64_t now_ns() override;
  void send(std::string_view bytes) override;
  bool wait_until(int64_t deadline_ns) override;

 private:
  bool paced_;  // at full speed the writer flushes when its buffer fills
};

class TypeOutput {
 public:
  explicit TypeOutput(baud_rate::Setting speed)
      : io_(speed.bits_per_second > 0), writer_(speed.bits_per_second, io_) {}
  void write(std::string_view bytes) { writer_.write(bytes); }

 private:
  ConsolePacing io_;
  paced::PacedWriter writer_;
};

}  // namespace doscmd
