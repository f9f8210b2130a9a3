// A lazily read listing per destination directory, and what this run made
// there, so each directory is read from disk once.
#include "dest_names.h"

#include <dirent.h>
#include <sys/stat.h>

#include <functional>
#include <string_view>

#include "common/dos/dospath.h"

namespace un {
namespace {

std::uint64_t hash_of(const std::string& folded) {
  std::uint64_t h = std::hash<std::string_view>{}(folded);
  return h == 0 ? 1 : h;
}

// The spelling of a name this run made in DIR: as given when the disk has
// it so, else the entry of the directory that matches it case aside (a
// clash of hashes finds none: the name is not there).
bool spelling_on_disk(const std::string& dir, const std::string& part, std::string& spelled) {
  const std::string path = dir.empty() ? part : dir + "/" + part;
  struct stat st;
  if (lstat(path.c_str(), &st) == 0) { spelled = part; return true; }
  DIR* d = opendir(dir.empty() ? "." : dir.c_str());
  if (!d) return false;
  bool found = false;
  while (dirent* e = readdir(d)) {
    if (dos::same_name(e->d_name, part) && std::string_view(e->d_name) != "." && std::string_view(e->d_name) != "..") {
      spelled = e->d_name;
      found = true;
      break;
    }
  }
  closedir(d);
  return found;
}

}  // namespace

std::string fold_case(const std::string& name) { return dos::upper(name); }

void DestNames::Made::insert(std::uint64_t h) {
  if ((count_ + 1) * 2 > slots_.size()) {
    std::vector<std::uint64_t> old = std::move(slots_);
    slots_.assign(old.empty() ? 64 : old.size() * 2, 0);
    count_ = 0;
    for (std::uint64_t o : old)
      if (o != 0) insert(o);
  }
  std::size_t mask = slots_.size() - 1, i = h & mask;
  while (slots_[i] != 0) {
    if (slots_[i] == h) return;
    i = (i + 1) & mask;
  }
  slots_[i] = h;
  ++count_;
}

bool DestNames::Made::contains(std::uint64_t h) const {
  if (slots_.empty()) return false;
  std::size_t mask = slots_.size() - 1, i = h & mask;
  while (slots_[i] != 0) {
    if (slots_[i] == h) return true;
    i = (i + 1) & mask;
  }
  return false;
}

DestNames::Dir& DestNames::dir(const std::string& path) {
  auto found = dirs_.find(path);
  if (found != dirs_.end()) return found->second;
  Dir& d = dirs_[path];
  if (DIR* listing = opendir(path.empty() ? "." : path.c_str())) {
    while (dirent* e = readdir(listing)) {
      std::string n = e->d_name;
      if (n == "." || n == "..") continue;
      d.on_disk.emplace(fold_case(n), n);  // the first spelling wins on a clash
    }
    closedir(listing);
  }
  return d;
}

std::string DestNames::map(const std::vector<std::string>& parts, bool* exists) {
  std::string path;
  bool all_there = true;
  for (const std::string& part : parts) {
    // Below a directory that is not there, nothing is: no listing to read.
    std::string spelled = part;
    if (all_there) {
      Dir& d = dir(path);
      const std::string folded = fold_case(part);
      auto found = d.on_disk.find(folded);
      if (found != d.on_disk.end()) spelled = found->second;
      else all_there = d.made.contains(hash_of(folded)) && spelling_on_disk(path, part, spelled);
    }
    path = path.empty() ? spelled : path + "/" + spelled;
  }
  if (exists) *exists = all_there;
  return path;
}

void DestNames::created(const std::string& path) {
  if (!keep_track_) return;
  // Every prefix of the path exists now (libarchive makes the parents).
  std::string parent;
  std::size_t start = 0;
  while (start < path.size()) {
    std::size_t slash = path.find('/', start);
    std::size_t end = slash == std::string::npos ? path.size() : slash;
    std::string part = path.substr(start, end - start);
    auto it = dirs_.find(parent);
    if (it != dirs_.end()) {
      const std::string folded = fold_case(part);
      if (!it->second.on_disk.count(folded)) it->second.made.insert(hash_of(folded));
    }
    parent = parent.empty() ? part : parent + "/" + part;
    start = end + 1;
  }
}

}  // namespace un
