// Names in the destination match without regard to case, as on DOS: a
// volume's "drav.dvk" replaces an existing "DRAV.DVK" instead of landing
// beside it. Paths here are relative to the destination directory, which
// is the process's working directory while a volume is unpacked.
#pragma once
#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace un {

class DestNames {
 public:
  // The path to write for these components: each existing component keeps
  // the spelling found on disk, the rest the volume's spelling. EXISTS (when
  // given) tells whether the whole path is there, on disk or made by this
  // run: a path that is not needs no look at what it would replace.
  std::string map(const std::vector<std::string>& parts, bool* exists = nullptr);
  // Tells the cache that `path` (as map() gave it) now exists.
  void created(const std::string& path);
  // Whether a later entry may name what an earlier one made in another
  // spelling: only then is what this run makes kept track of.
  void keep_track(bool on) { keep_track_ = on; }

 private:
  // The folded names this run made in a directory, as hashes: a few bytes
  // a file, however many the volume holds. A name found among them is
  // spelled as the disk has it.
  class Made {
   public:
    void insert(std::uint64_t h);
    bool contains(std::uint64_t h) const;

   private:
    std::vector<std::uint64_t> slots_;  // open addressing; 0 is empty
    std::size_t count_ = 0;
  };
  struct Dir {
    std::map<std::string, std::string> on_disk;  // upper-cased name -> spelling, as read
    Made made;
  };
  Dir& dir(const std::string& path);
  std::map<std::string, Dir> dirs_;  // per directory ("" is the top)
  bool keep_track_ = true;
};

std::string fold_case(const std::string& name);

}  // namespace un
