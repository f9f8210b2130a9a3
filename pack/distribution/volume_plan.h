// Which file of a pack tree goes into which distribution volume: the pack
// directory's own files into dpack.0, and each of the five subdirectories,
// whole, into its own volume. Pure planning over a directory scan; nothing
// is written here.
#pragma once
#include <string>
#include <string_view>
#include <vector>

namespace distribution {

struct VolumeSpec {
  std::string_view volume;  // "dpack.0" .. "dpack.5"
  std::string_view dir;     // subdirectory of the pack tree, "" for the top
};
extern const VolumeSpec kVolumes[6];

struct Member {
  std::string host;     // path on the build machine
  std::string name;     // name inside the volume, '/' separated
  bool directory = false;
};

struct Volume {
  std::string_view name;
  std::vector<Member> members;  // sorted by name
};

struct Plan {
  std::vector<Volume> volumes;       // the six, in order
  std::vector<std::string> errors;   // empty when the tree can be packed
  std::vector<std::string> warnings; // names the DOS side cannot type
};

Plan plan_volumes(const std::string& pack_tree);

}  // namespace distribution
