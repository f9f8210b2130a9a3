// Names in the destination match without regard to case, as on DOS: a
// volume's "drav.dvk" replaces an existing "DRAV.DVK" instead of landing
// beside it. Paths here are relative to the destination directory, which
// is the process's working directory while a volume is unpacked.
#pragma once
#include <map>
#include <string>
#include <vector>

namespace un {

class DestNames {
 public:
  // The path to write for these components: each existing component keeps
  // the spelling found on disk, the rest the volume's spelling.
  std::string map(const std::vector<std::string>& parts);
  // Tells the cache that `path` (as map() gave it) now exists.
  void created(const std::string& path);

 private:
  // Upper-cased name -> spelling on disk, per directory ("" is the top).
  using Listing = std::map<std::string, std::string>;
  Listing& listing(const std::string& dir);
  std::map<std::string, Listing> dirs_;
};

std::string fold_case(const std::string& name);

}  // namespace un
