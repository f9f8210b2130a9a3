// The files a command line names: a DOS path split into the host directory
// that holds it and its last name, the plain files of a directory that a
// DOS pattern matches, and the small host-side steps "ren" and "copy" take.
#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "common/dos/dir_index.h"
#include "common/dos/host_files.h"

namespace doscmd {

// Whether a name holds a DOS wildcard ('*' or '?').
bool has_wildcards(std::string_view s);

// A DOS path as its directory part (on the host) and its last name.
struct Target {
  std::string host_dir;
  std::string name;
};
// False where the directory part names no directory of a drive.
bool split_target(std::string_view path, Target& t);

// Plain files of a directory whose names match a DOS pattern, sorted (or
// in the directory's own order, as DOS's del took them); a pattern without
// wildcards finds the one entry of that name, in any case.
enum class FileOrder { Sorted, AsInDirectory };
std::vector<std::string> matching_files(const dos::DirectoryIndex& dir, std::string_view pattern,
                                        FileOrder order = FileOrder::Sorted);
std::vector<std::string> matching_files(const std::string& host_dir, std::string_view pattern);

// Renames within one open directory, never replacing a file that is there
// (or that appeared meanwhile). Sets errno when it fails.
bool rename_no_replace(int dir, const std::string& from, const std::string& to);

// The case a new name takes on the host: that of the name it comes from,
// so "drav.dvk" renamed to "DRAV.EXE" and back is "drav.dvk" again (code
// page 437's accented letters with them: "drav.dbf" to "MÜLLER.DVK" is
// "müller.dvk").
std::string in_case_of(const std::string& source, const std::string& name);

}  // namespace doscmd
