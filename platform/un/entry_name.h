// Entry names as the DOS drive holds them: code page 437 bytes. libarchive
// gives every name as UTF-8 (see unpack.cpp); a name goes back to code page
// 437 only when each of its characters has a byte there.
#pragma once
#include <string>
#include <string_view>

namespace un {

struct DosName {
  std::string bytes;    // code page 437; '?' for a character it lacks
  std::string missing;  // the characters it lacks, as "U+65E5 U+672C" (empty: none)
};

// Control characters (below U+0020, U+007F) keep their byte, so that the
// gate can refuse them; malformed UTF-8 counts as missing (U+FFFD).
DosName dos_name(std::string_view utf8);

// Bytes below 0x20 and 0x7F: in a name on the console they would act as
// controls (ESC [2J clears the screen), on the host they make a file no
// DOS program can name.
bool has_control_bytes(std::string_view cp437_name);

}  // namespace un
