// Files the server reads for its answers (see files.h).
#include "files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>

#include "common/dos/dospath.h"

namespace fs = std::filesystem;

namespace web {

bool read_fd(int fd, std::string* out) {
  struct stat st;
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    close(fd);
    return false;
  }
  out->clear();
  char buf[65536];
  for (;;) {
    ssize_t n = read(fd, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    out->append(buf, static_cast<std::size_t>(n));
  }
  close(fd);
  return true;
}

bool read_whole(const std::string& path, std::string* out) {
  int fd = open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
  return fd >= 0 && read_fd(fd, out);
}

int open_app_dir(const std::string& drive) {
  int fd = open(drive.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  for (const char* want : {"DRAVPACK", "dravapp"}) {
    if (fd < 0) return -1;
    int next = -1;
    for (const auto& e : fs::directory_iterator(fs::path("/proc/self/fd") / std::to_string(fd))) {
      if (dos::same_name(e.path().filename().string(), want)) {
        next = openat(fd, e.path().filename().c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        break;
      }
    }
    close(fd);
    fd = next;
  }
  return fd;
}

}  // namespace web
