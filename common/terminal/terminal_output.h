// Bytes to the terminal. Whole writes (a terminal that goes away loses
// the rest; the program goes on), and writing behind: a full buffer is
// handed to a thread of its own, which writes it while the program makes
// the next one, so the work of making the bytes and a terminal that reads
// them at its own pace overlap.
#pragma once
#include <cstddef>

namespace terminal {

// Writes all `n` bytes (again after a signal), or as many as the
// descriptor takes before an error.
void write_all(int fd, const char* p, std::size_t n);

// The buffer (`n` bytes at `data`) is written behind. It must stay as it
// is until the next call or wait(); waits first for the one before.
void write_behind(int fd, const char* data, std::size_t n);
// Until nothing is being written behind: before any other write to the
// terminal, so that bytes keep their order.
void wait_for_output();
// The same from a signal handler, which may not wait on a lock: looks
// every millisecond, at most `ms` milliseconds (a terminal that reads
// nothing must not keep the program from ending).
void wait_for_output_in_handler(int ms);

}  // namespace terminal
