// A DOS drive is a box: a path on it never leads outside its host
// directory, not through a symbolic link either. Links that stay inside
// the drive keep working.
#pragma once
#include <cstddef>
#include <string>

namespace dos {

// Whether a host path on `drive` stays inside the drive's root once every
// link in it is followed. A path whose end does not exist yet counts by
// the directory it would be made in; a link that leads nowhere counts as
// outside (what it would make is not known).
bool inside_drive(char drive, const std::string& host_path);

// The drive whose root holds a host path as written (the longest root),
// 0 when none does.
char drive_holding(const std::string& host_path);

// The host's working directory is inside a drive but deeper than a DOS
// current directory can be: gives its DOS length, 0 when it fits.
std::size_t host_cwd_too_deep();

// The longest DOS current directory ("\" and the names between), as the
// console segment holds it.
std::size_t max_dir_length();

}  // namespace dos
