// The data side of "copy": one file into a directory, both given as open
// directories, so that a wildcard copy resolves no path again per file.
#pragma once
#include <string>
#include <vector>

namespace doscmd {

enum class CopyResult { Copied, SameFile, CannotRead, CannotWrite };

// Copies FROM_NAME of directory FROM_DIR to TO_NAME of directory TO_DIR
// (descriptors of open directories), with the source's permission bits.
// An existing target (TARGET_EXISTS, or one that appears meanwhile) is
// replaced only by a whole copy, written beside it; a target that is the
// source itself (the same file by any name) is left alone. A new target
// that could not be written whole is removed again.
CopyResult copy_file_at(int from_dir, const std::string& from_name, int to_dir, const std::string& to_name,
                        bool target_exists);

// Several files into one, as DOS joins them ("copy *.txt all.txt"): in
// TEXT mode (DOS's default for a join) each source up to its end-of-file
// byte 26 and one 26 after the last; else every byte. The whole is written
// beside TO_NAME and replaces it only when done, so a target that is one
// of the sources is read before it goes.
CopyResult concatenate_at(int from_dir, const std::vector<std::string>& from_names, int to_dir,
                          const std::string& to_name, bool text);

// One file in text mode ("copy /a"): up to its byte 26, and a 26 after it.
// A target that is the source itself is left alone (SameFile).
CopyResult copy_text_at(int from_dir, const std::string& from_name, int to_dir, const std::string& to_name);

}  // namespace doscmd
