// A lazily read listing per destination directory, kept up to date as the
// unpacker creates entries, so each directory is read from disk once.
#include "dest_names.h"

#include <dirent.h>

#include "common/dos/dospath.h"

namespace un {

std::string fold_case(const std::string& name) { return dos::upper(name); }

DestNames::Listing& DestNames::listing(const std::string& dir) {
  auto found = dirs_.find(dir);
  if (found != dirs_.end()) return found->second;
  Listing& names = dirs_[dir];
  if (DIR* d = opendir(dir.empty() ? "." : dir.c_str())) {
    while (dirent* e = readdir(d)) {
      std::string n = e->d_name;
      if (n == "." || n == "..") continue;
      names.emplace(fold_case(n), n);  // the first spelling wins on a clash
    }
    closedir(d);
  }
  return names;
}

std::string DestNames::map(const std::vector<std::string>& parts) {
  std::string path;
  for (const std::string& part : parts) {
    Listing& names = listing(path);
    auto found = names.find(fold_case(part));
    const std::string& spelled = found != names.end() ? found->second : part;
    path = path.empty() ? spelled : path + "/" + spelled;
  }
  return path;
}

void DestNames::created(const std::string& path) {
  // Every prefix of the path exists now (libarchive makes the parents).
  std::string dir;
  std::size_t start = 0;
  while (start < path.size()) {
    std::size_t slash = path.find('/', start);
    std::size_t end = slash == std::string::npos ? path.size() : slash;
    std::string part = path.substr(start, end - start);
    auto it = dirs_.find(dir);
    if (it != dirs_.end()) it->second.emplace(fold_case(part), part);
    dir = dir.empty() ? part : dir + "/" + part;
    start = end + 1;
  }
}

}  // namespace un
