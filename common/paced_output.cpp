// The serial-line schedule (see paced_output.h).
#include "paced_output.h"

#include "baud_rate.h"

namespace paced {
namespace {
constexpr int64_t kBitNs = 1000000000LL;  // a bit at 1 bit per second
}

PacedWriter::PacedWriter(int bits_per_second, PacingIo& io)
    : bits_per_second_(bits_per_second), io_(io), start_ns_(io.now_ns()), full_speed_(bits_per_second <= 0) {}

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

void PacedWriter::write(std::string_view bytes) {
  while (!bytes.empty()) {
    if (full_speed_) {
      io_.send(bytes);
      sent_ += bytes.size();
      return;
    }
    uint64_t due = due_by(io_.now_ns());
    if (due > sent_) {
      uint64_t n = due - sent_;
      if (n > bytes.size()) n = bytes.size();
      io_.send(bytes.substr(0, n));
      sent_ += n;
      bytes.remove_prefix(n);
      continue;
    }
    if (io_.wait_until(start_ns_ + due_ns(sent_))) full_speed_ = true;
  }
}

}  // namespace paced
