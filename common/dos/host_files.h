// Host paths as the DOS layer builds them: a name joined to a directory,
// and whether a path is a directory or a plain file.
#pragma once
#include <string>

namespace dos {

// A name in a host directory: "/" + name in the root, the name alone in
// an empty directory or ".".
std::string join(const std::string& dir, const std::string& name);

// Whether a host path is a directory, or a plain file (links followed).
bool is_dir(const std::string& host);
bool is_file(const std::string& host);

}  // namespace dos
