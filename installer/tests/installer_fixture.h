// A small pack tree of our own, made into a distribution by the real
// builder, for the installer's program and end-to-end tests. Each file's
// content names its place, so a file unpacked into the wrong directory
// shows.
#pragma once
#include <string>
#include <string_view>
#include <vector>

namespace fixture {

struct PackFile {
  std::string_view dir;   // "" for the pack directory, else its subdirectory
  std::string_view name;
  unsigned mode;
};
extern const std::vector<PackFile> kPackFiles;

// What a pack file holds.
std::string content_of(const PackFile& f);

// Writes the tree into `tree_dir` and the distribution into `out_dir`
// (host paths) with build/bin/pack_distbuild. Gives the builder's exit status.
int build_distribution(const std::string& tree_dir, const std::string& out_dir);

// Compares the tree below `pack` (host path) with the installed tree the
// distribution must give: every file in its directory, its content and its
// execute bit, and nothing else. Gives the differences, empty when none.
std::string check_installed(const std::string& pack);

}  // namespace fixture
