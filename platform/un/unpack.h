// Unpacking one distribution volume (a ZIP archive) into a directory, on
// libarchive. Only plain files and directories inside the destination are
// written; permission bits are kept (without set-id and sticky bits, and
// less the umask), so programs stay runnable.
#pragma once
#include <string>
#include <string_view>

#include "entry_check.h"

namespace un {

// Told about every entry as it is handled, so the program can print it.
class Reporter {
 public:
  virtual ~Reporter() = default;
  virtual void unpacked(std::string_view name) = 0;               // a file written
  virtual void refused(std::string_view name, Verdict why) = 0;   // not written
  virtual void failed(std::string_view name, std::string_view why) = 0;  // damaged or not writable
};

enum class Status {
  Done,           // every entry handled (some may have been refused or failed)
  VolumeMissing,  // no such file
  NotAVolume,     // not a ZIP archive, or unreadable from the start
  DestMissing,    // the destination is not a directory
  Broken,         // the volume broke off in the middle: the rest is lost
};

struct Outcome {
  Status status = Status::Done;
  int files = 0;     // plain files written
  int refused = 0;   // entries refused by the gate
  int failed = 0;    // entries damaged or not writable (nothing kept of them)
  std::string detail;  // libarchive's or the system's words for a failure
  bool clean() const { return status == Status::Done && refused == 0 && failed == 0; }
};

// Host paths. The working directory is the destination while this runs
// and is restored afterwards.
Outcome unpack_volume(const std::string& volume, const std::string& dest, Reporter& report);

// Deletes the file being written, if there is one: for a signal handler
// (it touches only plain data), so that a run ended halfway leaves no half
// file under a real name.
void remove_unfinished_file();

}  // namespace un
