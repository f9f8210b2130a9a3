// DOS paths of the players on the host file system, by the pack's DOS
// path rules (dospath.h).
#include "host_names.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>

#include "common/dos/dospath.h"
#include "common/dos/host_files.h"

namespace audio {
namespace {

using dos::is_dir;
using dos::join;

}  // namespace

std::vector<std::string> directory_names(const std::string& host_dir) {
  std::vector<std::string> names;
  DIR* d = ::opendir(host_dir.empty() ? "." : host_dir.c_str());
  if (!d) return names;
  while (dirent* e = ::readdir(d)) {
    std::string name = e->d_name;
    if (name != "." && name != "..") names.push_back(std::move(name));
  }
  ::closedir(d);
  std::sort(names.begin(), names.end());
  return names;
}

std::string find_entry_nocase(const std::string& host_dir, std::string_view name) {
  return dos::find_entry(host_dir.empty() ? std::string(".") : host_dir, name);
}

std::string host_directory(std::string_view dos_dir) {
  const bool absolute = (dos_dir.size() >= 2 && dos_dir[1] == ':') ||
                        (!dos_dir.empty() && (dos_dir[0] == '\\' || dos_dir[0] == '/'));
  if (absolute) {
    std::string dir = dos::host_path(dos_dir);
    return is_dir(dir) ? dir : std::string();
  }
  std::string dir = ".";
  std::size_t at = 0;
  while (at <= dos_dir.size()) {
    std::size_t end = dos_dir.find_first_of("\\/", at);
    if (end == std::string_view::npos) end = dos_dir.size();
    std::string_view part = dos_dir.substr(at, end - at);
    at = end + 1;
    if (part.empty() || part == ".") continue;
    if (part == "..") {
      dir = join(dir, "..");
      continue;
    }
    std::string found = find_entry_nocase(dir, part);
    if (found.empty() || !is_dir(join(dir, found))) return {};
    dir = join(dir, found);
  }
  return is_dir(dir) ? dir : std::string();
}

}  // namespace audio
