// DOS names on the host for the players: a relative DOS path ("..\dravmodz",
// "DRAVMODZ") walked from the working directory, each component matched
// without regard to case; a path with a drive or a leading backslash goes
// through the pack's drive mapping.
#pragma once
#include <string>
#include <string_view>
#include <vector>

namespace audio {

// Host directory of a DOS directory path (empty text: the working
// directory); empty when a component does not exist.
std::string host_directory(std::string_view dos_dir);
// The entry of `host_dir` named `name` without regard to case ("" if none).
std::string find_entry_nocase(const std::string& host_dir, std::string_view name);
// Names in a host directory, sorted.
std::vector<std::string> directory_names(const std::string& host_dir);

}  // namespace audio
