// The drive's box: real locations compared with the drive root's.
#include "common/dos/drive_box.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>

#include "common/dos/dospath.h"
#include "common/segment/segment.h"

namespace dos {
namespace {

// The real location of a host path: links followed. A last part that does
// not exist is joined to its directory's real location; a dangling link
// gives empty.
std::string real_location(const std::string& path) {
  char buf[PATH_MAX];
  if (realpath(path.c_str(), buf)) return buf;
  if (errno != ENOENT && errno != ENOTDIR) return {};
  struct stat st;
  if (lstat(path.c_str(), &st) == 0) return {};  // it is there, so it is a link to nowhere
  auto slash = path.find_last_of('/');
  if (slash == std::string::npos || slash == 0) return {};
  std::string parent = real_location(path.substr(0, slash));
  if (parent.empty()) return {};
  return (parent == "/" ? "" : parent) + path.substr(slash);
}

bool within(const std::string& path, const std::string& root) {
  if (root == "/") return !path.empty() && path[0] == '/';
  return path == root || (path.size() > root.size() && path.compare(0, root.size(), root) == 0 && path[root.size()] == '/');
}

}  // namespace

bool inside_drive(char drive, const std::string& host_path) {
  std::string root = drive_root(drive);
  if (root.empty() || host_path.empty()) return false;
  std::string real_root = real_location(root);
  if (real_root.empty()) return false;
  if (real_root == "/") return true;
  std::string real = real_location(host_path);
  return !real.empty() && within(real, real_root);
}

char drive_holding(const std::string& host_path) {
  char best = 0;
  std::size_t best_length = 0;
  for (char d = 'A'; d <= 'Z'; ++d) {
    std::string root = drive_root(d);
    if (root.empty() || !within(host_path, root)) continue;
    if (best == 0 || root.size() > best_length) {
      best = d;
      best_length = root.size();
    }
  }
  return best;
}

std::size_t max_dir_length() { return segment::kDirLength - 1; }

std::size_t host_cwd_too_deep() {
  char buf[PATH_MAX];
  if (!getcwd(buf, sizeof buf)) return 0;
  std::string cwd = buf;
  char drive = drive_holding(cwd);
  if (drive == 0) return 0;
  std::string root = drive_root(drive);
  // "/A/B" below the root is "\A\B" on the drive, as long.
  std::size_t length = root == "/" ? cwd.size() : cwd.size() - root.size();
  if (length == 0) length = 1;
  return length > max_dir_length() ? length : 0;
}

}  // namespace dos
