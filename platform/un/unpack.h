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
  // Not written. The name is in code page 437 and may hold control bytes:
  // show it as glyphs. `detail` adds to the verdict (the characters a name
  // lacks in code page 437).
  virtual void refused(std::string_view name, Verdict why, std::string_view detail) = 0;
  virtual void failed(std::string_view name, std::string_view why) = 0;  // damaged or not writable
};

enum class Status {
  Done,           // every entry handled (some may have been refused or failed)
  VolumeMissing,  // no such file
  NotAVolume,     // not a ZIP archive, or unreadable from the start
  DestMissing,    // the destination is not a directory
  Broken,         // the volume broke off in the middle: the rest is lost
  NoRoom,         // its files do not fit in the room left: nothing written
};

struct Outcome {
  Status status = Status::Done;
  int files = 0;     // plain files written
  int refused = 0;   // entries refused by the gate
  int failed = 0;    // entries damaged or not writable (nothing kept of them)
  std::string detail;  // libarchive's or the system's words for a failure
  // NoRoom: what the files need (in whole blocks of the file system, less
  // what the files they replace give back) and what is free.
  unsigned long long needed = 0, free_room = 0;
  bool clean() const { return status == Status::Done && refused == 0 && failed == 0; }
};

// Host paths. Before anything is written the declared sizes of the files
// are held against the room on the destination's file system; a volume
// that does not fit is refused whole. An entry whose data runs past its
// declared size is stopped there and dropped. The working directory is the destination while this runs
// and is restored afterwards.
Outcome unpack_volume(const std::string& volume, const std::string& dest, Reporter& report);

// Deletes the file being written, if there is one: for a signal handler
// (it touches only plain data), so that a run ended halfway leaves no half
// file under a real name.
void remove_unfinished_file();

}  // namespace un
