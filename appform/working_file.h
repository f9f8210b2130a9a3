// One application at a time in a directory. The working copy has one
// name, drav.dbf, so two forms filled at once in the same directory would
// copy the template over each other's table and name each other's file.
// The form holds a lock on the directory itself (flock) from before the
// template is copied until the finished file is named: the directory stays
// put for the whole run, while drav.dbf is replaced by every copy. And the
// form names only the file it opened, told by its identity (device and
// inode), not by its name alone, and marks it in use while it works on it.
#pragma once
#include <sys/types.h>

#include <string_view>

namespace drav {

enum class DirectoryClaim {
  Taken,        // this form holds the directory
  Busy,         // another form is filling in an application there
  Unavailable,  // the directory cannot be locked (a file system without locks): go on as before
};

// Tries once to lock the current directory; never waits.
DirectoryClaim claim_working_directory();
// Lets the directory go, and the working copy if it is held (also done by
// the end of the process).
void release_working_directory();

// Marks the working copy open on `fd` as in use (file_share.h) until it is
// released: "del" then leaves it alone, even the clean-up "del drav.dbf"
// of a second front end whose form waited. The form lets it go before it
// deletes the file itself.
void hold_working_file(int fd);
void release_working_file();

struct FileIdentity {
  dev_t device = 0;
  ino_t inode = 0;
  bool known = false;
  bool operator==(const FileIdentity&) const = default;
};

FileIdentity identity_of_descriptor(int fd);
// The file a name of the current directory names now (not following a
// symbolic link); unknown when there is none.
FileIdentity identity_of_name(std::string_view host_name);

}  // namespace drav
