// The session users (see users.h).
#include "users.h"

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <system_error>

#include "files.h"

namespace fs = std::filesystem;

namespace web {

Users::Users(uid_t first_uid, int count) : first_uid_(first_uid), used_(static_cast<std::size_t>(count)) {}

int Users::take() {
  for (std::size_t i = 0; i < used_.size(); ++i) {
    if (!used_[i] && !busy(uid_of(static_cast<int>(i)))) {
      used_[i] = true;
      return static_cast<int>(i);
    }
  }
  return -1;
}

void Users::give_back(int slot) { used_[static_cast<std::size_t>(slot)] = false; }

uid_t Users::uid_of(int slot) const {
  return geteuid() == 0 ? first_uid_ + static_cast<uid_t>(slot) : getuid();
}

// A zombie runs nothing: the sandbox's probe at the start leaves one for
// init to reap, which may take a while where init is slow to.
bool Users::busy(uid_t uid) {
  if (geteuid() != 0) return false;
  std::error_code ec;
  fs::directory_iterator it("/proc", ec);
  if (ec) return true;  // not known (no descriptor left?): not given out
  for (; !ec && it != fs::directory_iterator(); it.increment(ec)) {
    const fs::directory_entry& e = *it;
    const std::string name = e.path().filename().string();
    if (name.empty() || name.find_first_not_of("0123456789") != std::string::npos) continue;
    struct stat st;
    if (stat(e.path().c_str(), &st) != 0 || st.st_uid != uid) continue;
    std::string stat_line;
    if (read_whole(e.path() / "stat", &stat_line) && is_zombie(stat_line)) continue;
    return true;
  }
  return false;
}

bool Users::is_zombie(const std::string& stat_line) {
  auto close = stat_line.rfind(") ");
  return close != std::string::npos && close + 2 < stat_line.size() && stat_line[close + 2] == 'Z';
}

}  // namespace web
