// What a ZIP volume's central directory (the list at its end) tells
// before a single entry is read: the most room its files can take, enough
// to let a volume that fits go on at once; and whether two of its names
// can be the same DOS name in different spellings ("A/x" and "a/y"), which
// the unpacker must then keep track of as it writes.
#pragma once
#include <cstdint>
#include <optional>
#include <string>

namespace un {

struct CentralDirectory {
  // The sizes declared for every entry that is not a directory, each
  // rounded up to whole blocks: at least what the accepted files need.
  std::uint64_t most_room = 0;
  // False only when every name is plain ASCII, written plainly, and no two
  // names or directories of them differ in case alone.
  bool names_may_clash = true;
};

// Empty where the directory cannot be read that simply (no such file, not
// ZIP, more than one disk, a damaged list): the caller measures entry by
// entry.
std::optional<CentralDirectory> read_central_directory(const std::string& volume, std::uint64_t block);

}  // namespace un
