// The directory lock and file identities of the working copy.
#include "working_file.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "common/dos/file_share.h"
#include "common/screen/fixed_text.h"

namespace drav {

namespace {
int g_directory = -1;  // the locked directory, open while it is held
int g_working = -1;    // the working copy held in use
}

DirectoryClaim claim_working_directory() {
  if (g_directory >= 0) return DirectoryClaim::Taken;
  // Close-on-exec: the lock is the form's, not its children's.
  int fd = ::open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return DirectoryClaim::Unavailable;
  int r;
  do r = flock(fd, LOCK_EX | LOCK_NB);
  while (r != 0 && errno == EINTR);
  if (r == 0) {
    g_directory = fd;
    return DirectoryClaim::Taken;
  }
  const bool busy = errno == EWOULDBLOCK;
  ::close(fd);
  return busy ? DirectoryClaim::Busy : DirectoryClaim::Unavailable;
}

void hold_working_file(int fd) {
  release_working_file();
  // The same file opened again, for reading only: the mark stays when the
  // table closes its descriptor, and holds nothing open for writing (a
  // file system can still be made read-only under it).
  char path[64];
  std::snprintf(path, sizeof path, "/proc/self/fd/%d", fd);
  int own = fd < 0 ? -1 : ::open(path, O_RDONLY | O_CLOEXEC);
  if (own < 0) return;
  if (!dos::hold_in_use(own)) {
    ::close(own);
    return;
  }
  g_working = own;
}

void release_working_file() {
  if (g_working < 0) return;
  ::close(g_working);
  g_working = -1;
}

void release_working_directory() {
  release_working_file();
  if (g_directory < 0) return;
  ::close(g_directory);
  g_directory = -1;
}

FileIdentity identity_of_descriptor(int fd) {
  struct stat st;
  if (fd < 0 || fstat(fd, &st) != 0) return {};
  return {st.st_dev, st.st_ino, true};
}

FileIdentity identity_of_name(std::string_view host_name) {
  FixedText<255> name(host_name);
  struct stat st;
  if (name.empty() || lstat(name.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return {};
  return {st.st_dev, st.st_ino, true};
}

}  // namespace drav
