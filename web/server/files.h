// Files the server reads for its answers: whole files opened without
// following a link, and a session's application folder found in its drive.
#pragma once
#include <string>

namespace web {

// Reads a regular file whole and closes `fd`; false (and closed) for
// anything that is not a regular file.
bool read_fd(int fd, std::string* out);
// Opens `path` without following a link at its end and reads it whole.
bool read_whole(const std::string& path, std::string* out);

// Opens drive/DRAVPACK/dravapp (any case) without following a link the
// visitor may have put anywhere on the way. -1 when there is none.
int open_app_dir(const std::string& drive);

}  // namespace web
