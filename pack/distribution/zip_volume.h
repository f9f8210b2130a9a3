// Writing one volume: a ZIP archive (deflate) made with libarchive, each
// member with its permission bits and modification time.
#pragma once
#include <string>
#include <vector>

#include "volume_plan.h"

namespace distribution {

// Writes `path` (through a temporary name, so a failed run leaves no half
// volume). Gives an error text, empty on success.
std::string write_volume(const std::string& path, const std::vector<Member>& members);

// Copies a file with its permission bits, through a temporary name.
std::string copy_file(const std::string& from, const std::string& to);

}  // namespace distribution
