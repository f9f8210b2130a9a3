// In-use marks as flock locks: shared for the holder, tried exclusive by
// whoever asks.
#include "common/dos/file_share.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>

namespace dos {

bool hold_in_use(int fd) {
  int r;
  do r = flock(fd, LOCK_SH | LOCK_NB);
  while (r != 0 && errno == EINTR);
  return r == 0;
}

bool held_in_use(const std::string& host_path) {
  int fd = ::open(host_path.c_str(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) return false;
  int r;
  do r = flock(fd, LOCK_EX | LOCK_NB);
  while (r != 0 && errno == EINTR);
  bool held = r != 0 && errno == EWOULDBLOCK;
  ::close(fd);  // lets go of the lock taken to look
  return held;
}

}  // namespace dos
