// Files the server reads for its answers: whole files opened without
// following a link, and a session's application folder found in its drive.
#pragma once
#include <set>
#include <string>

namespace web {

// Reads a regular file whole and closes `fd`; false (and closed) for
// anything that is not a regular file.
bool read_fd(int fd, std::string* out);
// Opens `path` without following a link at its end and reads it whole.
bool read_whole(const std::string& path, std::string* out);

// Opens drive/DRAVPACK/APP_DIR without following a link the visitor may
// have put anywhere on the way. -1 when there is none.
int open_app_dir(const std::string& drive, const std::string& app_dir);

// The name the pack directory gives its application folder ("dravapp" in
// any case), and the .DVK files it holds as shipped.
std::string find_app_dir(const std::string& pack_dir, std::set<std::string>* shipped);

}  // namespace web
