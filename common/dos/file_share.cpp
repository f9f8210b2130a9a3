// In-use marks as flock locks: shared for the holder, tried exclusive by
// whoever asks; and a mark on the directory (an extended attribute, set
// once and left) that tells a command whether to look at each file.
#include "common/dos/file_share.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "common/dos/host_files.h"

namespace dos {
namespace {

constexpr const char* kMark = "user.dos.in_use";

// The directory that holds the file open on FD.
std::string directory_of(int fd) {
  char link[64], path[4096];
  std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
  ssize_t n = readlink(link, path, sizeof path - 1);
  if (n <= 0) return {};
  std::string p(path, static_cast<std::size_t>(n));
  auto slash = p.rfind('/');
  if (p.empty() || p[0] != '/' || slash == std::string::npos) return {};
  return slash == 0 ? "/" : p.substr(0, slash);
}

// Marks the directory. A file system without extended attributes needs no
// mark: there every file is looked at.
bool mark_directory(const std::string& dir) {
  if (dir.empty()) return false;
  if (setxattr(dir.c_str(), kMark, "1", 1, 0) == 0) return true;
  return errno == ENOTSUP;
}

}  // namespace

bool hold_in_use(int fd) {
  int r;
  do r = flock(fd, LOCK_SH | LOCK_NB);
  while (r != 0 && errno == EINTR);
  if (r != 0) return false;
  if (mark_directory(directory_of(fd))) return true;
  flock(fd, LOCK_UN);  // unmarked, the hold would not be seen by every command
  return false;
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

HeldFiles::HeldFiles(const std::string& host_dir) : host_dir_(host_dir) {
  char value[8];
  // Only a directory that can carry the mark and has none is passed over.
  each_file_ = !(getxattr(host_dir.c_str(), kMark, value, sizeof value) < 0 && errno == ENODATA);
}

bool HeldFiles::held(const std::string& name) const { return each_file_ && held_in_use(join(host_dir_, name)); }

}  // namespace dos
