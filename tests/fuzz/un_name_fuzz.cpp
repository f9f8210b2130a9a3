// Fuzz target: the unpacker's names and gate. The input is an entry name
// as libarchive gives it (UTF-8, or any bytes). Checked: the name in code
// page 437 has one byte for each character, a '?' for each one it lacks
// (and only the characters it lacks are listed); the gate, given either
// the converted name or the raw bytes, accepts nothing that could leave
// the destination or act on the screen: no control byte, no absolute
// path or drive, no "..", "." or empty component, no separator inside one.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "entry_check.h"
#include "entry_name.h"
#include "fuzz_check.h"

namespace {

FUZZ_UNTRACED void check_gate(std::string_view name) {
  for (un::EntryKind kind : {un::EntryKind::File, un::EntryKind::Directory}) {
    un::Checked c = un::check_entry(name, kind);
    if (c.verdict != un::Verdict::Accept) {
      FUZZ_CHECK(c.parts.empty() || c.verdict == un::Verdict::EmptyName, "a refused name with parts");
      continue;
    }
    FUZZ_CHECK(!un::has_control_bytes(name), "a name with control bytes accepted");
    FUZZ_CHECK(!c.parts.empty(), "an accepted name without parts");
    FUZZ_CHECK(name[0] != '/' && name[0] != '\\', "an absolute name accepted");
    FUZZ_CHECK(!(name.size() >= 2 && name[1] == ':' && ((name[0] | 0x20) >= 'a' && (name[0] | 0x20) <= 'z')),
               "a name with a drive accepted");
    for (const std::string& part : c.parts) {
      FUZZ_CHECK(!part.empty() && part != "." && part != "..", "an empty, \".\" or \"..\" part accepted");
      FUZZ_CHECK(part.find_first_of("/\\") == std::string::npos, "a separator inside a part");
    }
  }
}

// Characters of a UTF-8 text as the converter counts them: a lead byte
// with its continuation bytes, or any other byte alone.
FUZZ_UNTRACED std::size_t characters(std::string_view s) {
  std::size_t n = 0;
  for (std::size_t i = 0; i < s.size(); ++n) {
    const unsigned char c = static_cast<unsigned char>(s[i]);
    int more = (c & 0xE0) == 0xC0 ? 1 : (c & 0xF0) == 0xE0 ? 2 : (c & 0xF8) == 0xF0 ? 3 : 0;
    ++i;
    while (more-- > 0 && i < s.size() && (static_cast<unsigned char>(s[i]) & 0xC0) == 0x80) ++i;
  }
  return n;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  un::DosName name = un::dos_name(input);
  FUZZ_CHECK(name.bytes.size() == characters(input), "not one byte per character");
  std::size_t question = 0, listed = 0;
  for (char c : name.bytes) question += c == '?';
  for (std::size_t at = name.missing.find("U+"); at != std::string::npos; at = name.missing.find("U+", at + 2)) ++listed;
  std::size_t typed = 0;
  for (char c : input) typed += c == '?';
  FUZZ_CHECK(question == typed + listed, "a '?' that is neither typed nor a missing character");
  if (name.missing.empty()) check_gate(name.bytes);
  check_gate(input);
  return 0;
}
