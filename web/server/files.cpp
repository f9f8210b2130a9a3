// Files the server reads for its answers (see files.h).
#include "files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>

#include "common/dos/dospath.h"
#include "text.h"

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
  // Not blocking: a FIFO put in the file's place must not hold the server.
  int fd = open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  return fd >= 0 && read_fd(fd, out);
}

int open_app_dir(const std::string& drive, const std::string& app_dir) {
  int fd = open(drive.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  for (const std::string& name : {std::string("DRAVPACK"), app_dir}) {
    if (fd < 0) return -1;
    int next = openat(fd, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    close(fd);
    fd = next;
  }
  return fd;
}

std::string find_app_dir(const std::string& pack_dir, std::set<std::string>* shipped) {
  std::string found = "dravapp";
  std::error_code ec;
  for (auto it = fs::directory_iterator(pack_dir, ec); !ec && it != fs::directory_iterator(); it.increment(ec)) {
    if (dos::same_name(it->path().filename().string(), "dravapp")) found = it->path().filename().string();
  }
  for (auto it = fs::directory_iterator(pack_dir + "/" + found, ec); !ec && it != fs::directory_iterator();
       it.increment(ec)) {
    const std::string name = it->path().filename().string();
    if (ends_with_dvk(name)) shipped->insert(name);
  }
  return found;
}

}  // namespace web
