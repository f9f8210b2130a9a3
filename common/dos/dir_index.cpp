// A directory read once (see dir_index.h).
#include "common/dos/dir_index.h"

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <cctype>

namespace dos {

std::string DirectoryIndex::fold(std::string_view name) {
  std::string out(name);
  for (char& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return out;
}

DirectoryIndex::DirectoryIndex(const std::string& host_dir) : host_dir_(host_dir) {
  // The descriptor serves the *at calls only, so a directory that may be
  // searched but not listed is still one to work in.
  fd_ = ::open(host_dir.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
  if (fd_ < 0) return;
  DIR* d = opendir(host_dir.c_str());
  if (!d) return;
  while (struct dirent* e = readdir(d)) {
    std::string_view n = e->d_name;
    if (n == "." || n == "..") continue;
    added(std::string(n), e->d_type);
  }
  closedir(d);
}

DirectoryIndex::~DirectoryIndex() {
  if (fd_ >= 0) ::close(fd_);
}

std::string DirectoryIndex::find(std::string_view name) const {
  auto it = by_folded_.find(fold(name));
  if (it == by_folded_.end()) return {};
  for (std::size_t i : it->second)
    if (entries_[i].name == name) return entries_[i].name;
  return it->second.empty() ? std::string() : entries_[it->second.front()].name;
}

void DirectoryIndex::added(const std::string& name, unsigned char type) {
  auto& same = by_folded_[fold(name)];
  for (std::size_t i : same)
    if (entries_[i].name == name) return;
  same.push_back(entries_.size());
  entries_.push_back({name, type, false});
}

void DirectoryIndex::removed(std::string_view name) {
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
