// The serial-line schedule (see paced_output.h).
#include "common/console/paced_output.h"

#include "common/console/baud_rate.h"

namespace paced {
namespace {
constexpr int64_t kBitNs = 1000000000LL;  // a bit at 1 bit per second
}

PacedWriter::PacedWriter(int bits_per_second, PacingIo& io, int64_t show_interval_ns)
    : bits_per_second_(bits_per_second),
      io_(io),
      start_ns_(io.now_ns()),
      full_speed_(bits_per_second <= 0),
      show_interval_ns_(show_interval_ns > 0 ? show_interval_ns : 0) {}

int64_t PacedWriter::due_ns(uint64_t index) const {
  // Rounded up, so no byte goes out before its time.
  __int128 bits = static_cast<__int128>(index + 1) * baud_rate::kBitsPerByte * kBitNs;
  return static_cast<int64_t>((bits + bits_per_second_ - 1) / bits_per_second_);
}

uint64_t PacedWriter::due_by(int64_t now_ns) const {
  int64_t elapsed = now_ns - start_ns_;
  if (elapsed <= 0) return 0;
  __int128 bits = static_cast<__int128>(elapsed) * bits_per_second_;
  return static_cast<uint64_t>(bits / (static_cast<__int128>(baud_rate::kBitsPerByte) * kBitNs));
}

void PacedWriter::show() {
  io_.show();
  unshown_ = false;
  ever_shown_ = true;
  // Counted from the end of the show: a terminal slow to take an image
  // gets the next one an interval after it took this one.
  shown_ns_ = io_.now_ns();
}

void PacedWriter::sent_at(int64_t now_ns) {
  unshown_ = true;
  if (!ever_shown_ || now_ns - shown_ns_ >= show_interval_ns_) show();
}

void PacedWriter::write(std::string_view bytes) {
  while (!bytes.empty()) {
    if (full_speed_) {
      io_.send(bytes);
      sent_ += bytes.size();
      if (bits_per_second_ > 0) sent_at(io_.now_ns());  // the rest after the skip key
      return;
    }
    const int64_t now = io_.now_ns();
    uint64_t due = due_by(now);
    if (due > sent_) {
      uint64_t n = due - sent_;
      if (n > bytes.size()) n = bytes.size();
      io_.send(bytes.substr(0, n));
      sent_ += n;
      bytes.remove_prefix(n);
      sent_at(now);
      continue;
    }
    int64_t deadline = start_ns_ + due_ns(sent_);
    if (unshown_) {
      // The bytes sent since the last show are shown at their time, before
      // the next byte if that comes later.
      const int64_t show_at = shown_ns_ + show_interval_ns_;
      if (show_at <= now) {
        show();
        continue;
      }
      if (show_at < deadline) deadline = show_at;
    }
    if (io_.wait_until(deadline)) full_speed_ = true;
  }
}

void PacedWriter::finish() {
  if (unshown_) show();
}

}  // namespace paced
