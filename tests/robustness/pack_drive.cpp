// The pack drive and its snapshots.
#include "pack_drive.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "harness.h"
#include "row_glyphs.h"

namespace fs = std::filesystem;

namespace robust {

// Copies the pack onto a temporary drive and reduces directory trees to maps from path to
// FileState, so that two moments of a drive can be compared without keeping the contents. A
// snapshot from before and one from after go through compare, and the resulting Changes can be
// narrowed by without_renames and unexplained and printed by describe. For installations,
// volume_files unpacks the distribution once per process, and installed_file holds a file on the
// drive against that shared map.
std::string tree_dir() { return PACK_TREE_DIR; }
std::string dist_dir() { return PACK_DIST_DIR; }

PackDrive::PackDrive(Layout layout) {
  if (layout.installed) fs::copy(tree_dir(), drive_.root() + "/DRAVPACK", fs::copy_options::recursive);
  if (layout.distribution) fs::copy(dist_dir(), drive_.root() + "/ZIP", fs::copy_options::recursive);
}

namespace {

// Passing an earlier result as h continues the hash, so hashing "a" and then "b" gives the same
// value as hashing "ab" at once.
uint64_t fnv(const char* p, size_t n, uint64_t h = 1469598103934665603ull) {
  for (size_t i = 0; i < n; ++i) {
    h ^= static_cast<unsigned char>(p[i]);
    h *= 1099511628211ull;
  }
  return h;
}

// Uses lstat, so a link is described by its own target text and not by the file it leads to.
FileState state_of(const fs::path& p) {
  FileState s;
  struct stat st;
  if (lstat(p.c_str(), &st) != 0) return s;
  s.mode = st.st_mode & 07777;
  // Size and hash stay 0 for a directory, so a file created inside it does not make the directory
  // itself count as changed.
  if (S_ISDIR(st.st_mode)) { s.type = 'd'; return s; }
  if (S_ISLNK(st.st_mode)) {
    s.type = 'l';
    std::string target = fs::read_symlink(p).string();
    s.hash = fnv(target.data(), target.size());
    return s;
  }
  if (!S_ISREG(st.st_mode)) { s.type = 'o'; return s; }
  s.size = static_cast<uint64_t>(st.st_size);
  std::ifstream in(p, std::ios::binary);
  char buf[65536];
  // Must equal fnv's default start for chunked and single-call hashes to agree. The last chunk may
  // be short: 100000 bytes are read as 65536 and then 34464, taken from gcount.
  uint64_t h = 1469598103934665603ull;
  while (in.read(buf, sizeof buf) || in.gcount() > 0) h = fnv(buf, static_cast<size_t>(in.gcount()), h);
  s.hash = h;
  return s;
}

}  // namespace

// One file, as a snapshot of one entry.
Snapshot snapshot_of_file(const std::string& host_path) {
  Snapshot out;
  if (fs::exists(host_path)) out[last_component(host_path)] = state_of(host_path);
  return out;
}

Snapshot snapshot(const std::string& root) {
  Snapshot out;
  std::error_code ec;
  for (auto it = fs::recursive_directory_iterator(root, fs::directory_options::skip_permission_denied, ec);
       it != fs::recursive_directory_iterator(); it.increment(ec)) {
    if (ec) break;
    out[fs::relative(it->path(), root).string()] = state_of(it->path());
  }
  return out;
}

// Both maps are sorted, so each list comes out in path order.
Changes compare(const Snapshot& before, const Snapshot& after) {
  Changes c;
  for (const auto& [path, state] : after) {
    auto old = before.find(path);
    if (old == before.end()) c.added.push_back(path);
    else if (!(old->second == state)) c.changed.push_back(path);
  }
  for (const auto& [path, state] : before)
    if (!after.count(path)) c.removed.push_back(path);
  return c;
}

// Pairs one to one: if x is removed and y and z with the same state are added beside it, y takes x
// and z stays added. Both snapshots must be the ones the changes came from, since at() throws on a
// missing path.
Changes without_renames(const Changes& changes, const Snapshot& before, const Snapshot& after) {
  Changes out = changes;
  out.added.clear();
  out.removed.clear();
  std::vector<bool> paired(changes.removed.size(), false);
  for (const auto& a : changes.added) {
    bool renamed = false;
    for (size_t i = 0; i < changes.removed.size() && !renamed; ++i) {
      const auto& r = changes.removed[i];
      if (paired[i] || fs::path(a).parent_path() != fs::path(r).parent_path()) continue;
      const FileState& was = before.at(r);
      const FileState& now = after.at(a);
      // The whole state has to match, mode included, and only regular files qualify.
      if (was.type == 'f' && was == now) renamed = paired[i] = true;
    }
    if (!renamed) out.added.push_back(a);
  }
  for (size_t i = 0; i < changes.removed.size(); ++i)
    if (!paired[i]) out.removed.push_back(changes.removed[i]);
  return out;
}

Changes unexplained(const Changes& changes, const std::function<bool(const std::string&, char)>& allowed) {
  Changes out;
  for (const auto& p : changes.added) if (!allowed(p, 'a')) out.added.push_back(p);
  for (const auto& p : changes.removed) if (!allowed(p, 'r')) out.removed.push_back(p);
  for (const auto& p : changes.changed) if (!allowed(p, 'c')) out.changed.push_back(p);
  return out;
}

std::string Changes::describe() const {
  std::string out;
  for (const auto& p : added) out += "\n  added   " + p;
  for (const auto& p : removed) out += "\n  removed " + p;
  for (const auto& p : changed) out += "\n  changed " + p;
  return out.empty() ? " (none)" : out;
}

bool is_application_file(const std::string& host_path) {
  std::ifstream in(host_path, std::ios::binary);
  unsigned char h[12];
  if (!in.read(reinterpret_cast<char*>(h), sizeof h)) return false;
  // The count is little-endian, so bytes 1 0 0 0 give 1. The top byte is widened first to keep its
  // shift out of the sign bit.
  uint32_t count = h[4] | (h[5] << 8) | (h[6] << 16) | (static_cast<uint32_t>(h[7]) << 24);
  unsigned header = h[8] | (h[9] << 8), record = h[10] | (h[11] << 8);
  struct stat st;
  if (stat(host_path.c_str(), &st) != 0) return false;
  // A header of 65 bytes with a record of 20 needs a file of at least 85 bytes.
  return (h[0] == 0x03 || h[0] == 0x83) && count == 1 && header + record <= static_cast<uint64_t>(st.st_size);
}

const std::map<std::string, FileState>& volume_files() {
  static const std::map<std::string, FileState> files = [] {
    std::map<std::string, FileState> out;
    char tmpl[] = "/tmp/pack-robust-volumes-XXXXXX";
    if (!mkdtemp(tmpl)) return out;
    for (int i = 0; i <= 5; ++i) {
      std::string dir = std::string(tmpl) + "/" + std::to_string(i);
      fs::create_directory(dir);
      harness::shell_output("bsdtar -xf " + harness::shell_quote(dist_dir() + "/dpack." + std::to_string(i)) + " -C " + harness::shell_quote(dir) + " 2>/dev/null");
    }
    // Keys drop the directories, so of two files with the same name the one from the higher volume
    // number stays.
    for (const auto& [path, state] : snapshot(tmpl))
      if (state.type == 'f') out[upper(last_component(path))] = state;
    std::error_code ec;
    fs::remove_all(tmpl, ec);
    return out;
  }();
  return files;
}

bool installed_file(const PackDrive& drive, const std::string& path) {
  const auto& files = volume_files();
  auto it = files.find(upper(last_component(path)));
  if (it == files.end()) return false;
  Snapshot one = snapshot_of_file(drive.root() + "/" + path);
  // Mode is left out of the comparison. The size test comes first because a missing file gives an
  // empty snapshot, with no first entry to read.
  return one.size() == 1 && one.begin()->second.hash == it->second.hash && one.begin()->second.size == it->second.size;
}

std::string upper(std::string s) {
  for (char& c : s) if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
  return s;
}

std::string last_component(const std::string& path) {
  auto cut = path.find_last_of('/');
  return cut == std::string::npos ? path : path.substr(cut + 1);
}

}  // namespace robust
