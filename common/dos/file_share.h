// Files held open by a program that does not let them go, as DOS's file
// sharing kept them: a program holds a shared lock (flock) on a file while
// it works on it, and "del" refuses such a file with "Access denied".
// The application form holds its working copy so, from the template's copy
// to the rename: a second front end's clean-up of a left-over working file
// cannot delete the one another form is filling in.
#pragma once
#include <string>

namespace dos {

// Holds the file open on `fd` as in use (until the descriptor is closed).
bool hold_in_use(int fd);

// Whether another program holds the file at `host_path` in use. A file that
// cannot be opened to look is not held.
bool held_in_use(const std::string& host_path);

}  // namespace dos
