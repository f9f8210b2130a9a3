// A directory read once (see dir_index.h).
#include "common/dos/dir_index.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "common/dos/dospath.h"

namespace dos {

std::string DirectoryIndex::fold(std::string_view name) { return upper(name); }

DirectoryIndex::DirectoryIndex(const std::string& host_dir) : host_dir_(host_dir) {
  // The descriptor serves the *at calls only, so a directory that may be
  // searched but not listed is still one to work in.
  fd_ = ::open(host_dir.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
}

void DirectoryIndex::read() const {
  if (read_) return;
  read_ = true;
  if (fd_ < 0) return;
  DIR* d = opendir(host_dir_.c_str());
  if (!d) return;
  while (struct dirent* e = readdir(d)) {
    std::string_view n = e->d_name;
    if (n == "." || n == "..") continue;
    entries_.push_back({std::string(n), e->d_type, false});
  }
  closedir(d);
}

void DirectoryIndex::index() const {
  read();
  if (indexed_) return;
  indexed_ = true;
  by_folded_.reserve(entries_.size());
  for (std::size_t i = 0; i < entries_.size(); ++i) by_folded_[fold(entries_[i].name)].push_back(i);
}

const std::vector<DirectoryIndex::Entry>& DirectoryIndex::entries() const {
  read();
  return entries_;
}

DirectoryIndex::~DirectoryIndex() {
  if (fd_ >= 0) ::close(fd_);
}

std::string DirectoryIndex::find(std::string_view name) const {
  // Before the directory is read, the disk says whether the name is there
  // as written (and the index, once read, would give that very name).
  if (!read_ && fd_ >= 0 && !name.empty() && name != "." && name != ".." &&
      name.find_first_of(std::string_view("/\0", 2)) == std::string_view::npos) {
    struct stat st;
    if (fstatat(fd_, std::string(name).c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0) return std::string(name);
  }
  index();
  auto it = by_folded_.find(fold(name));
  if (it == by_folded_.end()) return {};
  for (std::size_t i : it->second)
    if (entries_[i].name == name) return entries_[i].name;
  return it->second.empty() ? std::string() : entries_[it->second.front()].name;
}

void DirectoryIndex::added(const std::string& name, unsigned char type) {
  // Not read yet: the disk holds the name, and the read will find it.
  if (!read_) return;
  index();
  add(name, type);
}

void DirectoryIndex::add(const std::string& name, unsigned char type) const {
  auto& same = by_folded_[fold(name)];
  for (std::size_t i : same)
    if (entries_[i].name == name) return;
  same.push_back(entries_.size());
  entries_.push_back({name, type, false});
}

void DirectoryIndex::removed(std::string_view name) {
  if (!read_) return;  // the disk no longer holds it, and the read will not find it
  index();
  auto it = by_folded_.find(fold(name));
  if (it == by_folded_.end()) return;
  auto& same = it->second;
  for (auto at = same.begin(); at != same.end(); ++at) {
    if (entries_[*at].name != name) continue;
    entries_[*at].removed = true;
    same.erase(at);
    break;
  }
  if (same.empty()) by_folded_.erase(it);
}

}  // namespace dos
