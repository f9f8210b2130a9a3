// What may come out of a volume: plain files and directories whose path
// stays inside the destination. Everything else is refused before a byte
// is written. Pure: looks at the entry's name and type only.
#pragma once
#include <string>
#include <string_view>
#include <vector>

namespace un {

enum class EntryKind { File, Directory, Symlink, Hardlink, Device, Fifo, Socket, Other };

enum class Verdict {
  Accept,
  EmptyName,      // nothing left of the name
  AbsolutePath,   // "/x", "\x" or "C:x"
  ParentStep,     // a ".." component
  Link,           // symbolic or hard link
  NotPlain,       // device, fifo, socket or unknown type
  ControlBytes,   // a byte below 0x20 or 0x7F in the name
  NotInCodePage,  // characters code page 437 lacks (a UTF-8 name)
};

struct Checked {
  Verdict verdict = Verdict::Accept;
  // The components of the accepted path ("." and empty ones dropped).
  std::vector<std::string> parts;
};

// Backslashes count as separators too: volumes made on DOS use them. The
// name is in code page 437 (see entry_name.h).
Checked check_entry(std::string_view name, EntryKind kind);

// Short reason shown to the user.
std::string_view verdict_text(Verdict v);

}  // namespace un
