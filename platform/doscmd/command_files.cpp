// The files a command line names (see command_files.h).
#include "command_files.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>

#include "common/dos/dospath.h"

namespace doscmd {
namespace {

// Whether an entry is a plain file (a link: what it leads to), by the type
// the directory gave where it gave one.
bool is_plain_file(const dos::DirectoryIndex& dir, const dos::DirectoryIndex::Entry& e) {
  if (e.type == DT_REG) return true;
  if (e.type != DT_LNK && e.type != DT_UNKNOWN) return false;
  return dos::is_file(dos::join(dir.host_dir(), e.name));
}

}  // namespace

bool has_wildcards(std::string_view s) { return s.find_first_of("*?") != std::string_view::npos; }

bool split_target(std::string_view path, Target& t) {
  auto sep = path.find_last_of("\\/:");
  std::string_view dir = sep == std::string_view::npos ? std::string_view{} : path.substr(0, sep + 1);
  t.name = std::string(sep == std::string_view::npos ? path : path.substr(sep + 1));
  if (dir.empty()) {
    t.host_dir = dos::current_host_dir();
  } else {
    std::string_view d = dir;
    if (d.size() > 1 && (d.back() == '\\' || d.back() == '/') && d[d.size() - 2] != ':') d.remove_suffix(1);
    t.host_dir = dos::host_path(d);
  }
  return !t.host_dir.empty();
}

std::vector<std::string> matching_files(const dos::DirectoryIndex& dir, std::string_view pattern, FileOrder order) {
  std::vector<std::string> out;
  if (!has_wildcards(pattern)) {
    std::string e = dir.find(pattern);
    if (!e.empty() && dos::is_file(dos::join(dir.host_dir(), e))) out.push_back(e);
    return out;
  }
  for (const auto& e : dir.entries())
    if (!e.removed && dos::wildcard_match(pattern, e.name) && is_plain_file(dir, e)) out.push_back(e.name);
  if (order == FileOrder::Sorted) std::sort(out.begin(), out.end());
  return out;
}

std::vector<std::string> matching_files(const std::string& host_dir, std::string_view pattern) {
  return matching_files(dos::DirectoryIndex(host_dir), pattern);
}

bool rename_no_replace(int dir, const std::string& from, const std::string& to) {
  if (renameat2(dir, from.c_str(), dir, to.c_str(), RENAME_NOREPLACE) == 0) return true;
  if (errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP) return false;
  // A file system without the flag: link and unlink replace nothing either.
  if (linkat(dir, from.c_str(), dir, to.c_str(), 0) != 0) return false;
  unlinkat(dir, from.c_str(), 0);
  return true;
}

std::string in_case_of(const std::string& source, const std::string& name) {
  bool lower = false, upper = false;
  for (char c : source) {
    if (dos::capital(c) != c) lower = true;
    if (dos::small_letter(c) != c) upper = true;
  }
  std::string out = name;
  if (lower && !upper) for (char& c : out) c = dos::small_letter(c);
  else if (upper && !lower) for (char& c : out) c = dos::capital(c);
  return out;
}

}  // namespace doscmd
