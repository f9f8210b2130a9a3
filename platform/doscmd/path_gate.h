// The interpreter's side of the drive's box: every path a command line
// names is looked at before the command runs, and a path that leaves its
// drive through a symbolic link stops the line with "Access denied".
#pragma once
#include <string>
#include <string_view>

#include "command_line.h"

namespace doscmd {

// Whether the paths of an internal command (its path arguments) stay in
// their drives. A new name for "ren" is not looked at; a switch is (it is
// a path from the root as well: "/sub/x").
bool internal_paths_stay_inside(Internal command, std::string_view args);

// Whether a DOS path stays in its drive; a path that names no drive passes
// (the command reports that itself).
bool dos_path_stays_inside(std::string_view path);

// Whether a host path (a file found by a wildcard, a program) stays in the
// drive that holds it; a path on no drive passes (a pack program found on
// the host's PATH).
bool host_path_stays_inside(const std::string& host_path);

// The same for an entry of a directory that stays in its drive (the
// command's own paths were looked at): only a link needs a closer look,
// so a wildcard over many files costs one lstat each.
bool entry_stays_inside(const std::string& host_dir, const std::string& name);

}  // namespace doscmd
