// The demo pack on a temporary drive C: (the assembled tree in C:\DRAVPACK,
// its distribution in C:\ZIP) and snapshots of the drive, so a test can
// tell every file that a run created, removed or changed.
#pragma once
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "harness.h"

namespace robust {

std::string tree_dir();  // the demo pack as assembled by the build
std::string dist_dir();  // its distribution: six volumes, un.dvk, dravstall

class PackDrive {
 public:
  struct Layout {
    bool installed = true;      // the tree copied to C:\DRAVPACK
    bool distribution = false;  // the distribution copied to C:\ZIP
  };
  PackDrive() : PackDrive(Layout{}) {}
  explicit PackDrive(Layout layout);

  const harness::Drive& drive() const { return drive_; }
  const std::string& root() const { return drive_.root(); }
  std::string host(const std::string& dos_path) const { return drive_.host(dos_path); }
  std::string pack_dir() const { return drive_.host("DRAVPACK"); }

 private:
  harness::Drive drive_;
};

struct FileState {
  char type = 'f';      // f file, d directory, l link, o other
  uint64_t size = 0;
  uint64_t hash = 0;    // of the content (files) or the target (links)
  unsigned mode = 0;
  bool operator==(const FileState&) const = default;
};
// Paths relative to the root, "/" separated.
using Snapshot = std::map<std::string, FileState>;
Snapshot snapshot(const std::string& root);
Snapshot snapshot_of_file(const std::string& host_path);

struct Changes {
  std::vector<std::string> added, removed, changed;
  bool empty() const { return added.empty() && removed.empty() && changed.empty(); }
  std::string describe() const;
};
Changes compare(const Snapshot& before, const Snapshot& after);
// The changes that `allowed` does not account for (it sees each path and
// whether it was added, removed or changed: 'a', 'r', 'c').
Changes unexplained(const Changes& changes, const std::function<bool(const std::string&, char)>& allowed);
// Takes the renames out of `changes`: a path removed and one added in the
// same directory with the same content.
Changes without_renames(const Changes& changes, const Snapshot& before, const Snapshot& after);

// A dBASE III table with exactly one record: what a saved application is.
bool is_application_file(const std::string& host_path);
// The files of the distribution's volumes by name (upper case): the only
// files an installation may create, each whole.
const std::map<std::string, FileState>& volume_files();
// An added file that is one of the volumes' files, whole.
bool installed_file(const PackDrive& drive, const std::string& path);

std::string upper(std::string s);
std::string last_component(const std::string& path);

}  // namespace robust
