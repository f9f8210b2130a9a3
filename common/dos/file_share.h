// Files held open by a program that does not let them go, as DOS's file
// sharing kept them: a program holds a shared lock (flock) on a file while
// it works on it, and "del" refuses such a file with "Access denied".
// The application form holds its working copy so, from the template's copy
// to the rename: a second front end's clean-up of a left-over working file
// cannot delete the one another form is filling in.
#pragma once
#include <string>

namespace dos {

// Holds the file open on `fd` as in use (until the descriptor is closed),
// and marks its directory as one that holds (or held) a file in use, so
// that a command on many files there looks at each. False, holding
// nothing, when either cannot be done.
bool hold_in_use(int fd);

// Whether another program holds the file at `host_path` in use. A file that
// cannot be opened to look is not held.
bool held_in_use(const std::string& host_path);

// The files held in use, for a command that removes many ("del *.*"): a
// directory without the mark of hold_in_use holds none, and costs no look
// at each file; in one with it (or where marks cannot be read) each file
// is looked at as held_in_use does.
class HeldFiles {
 public:
  explicit HeldFiles(const std::string& host_dir);
  bool held(const std::string& name) const;

 private:
  std::string host_dir_;
  bool each_file_ = true;
};

}  // namespace dos
