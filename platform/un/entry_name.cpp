// UTF-8 entry names to code page 437, strictly: no character is guessed.
#include "entry_name.h"

#include <cstdio>

#include "common/screen/cp437.h"

namespace un {

namespace {

// One code point from `s` at `i`, advancing `i`; U+FFFD for a malformed
// or overlong sequence.
char32_t next_code_point(std::string_view s, std::size_t& i) {
  const unsigned char c = static_cast<unsigned char>(s[i++]);
  if (c < 0x80) return c;
  int more = (c & 0xE0) == 0xC0 ? 1 : (c & 0xF0) == 0xE0 ? 2 : (c & 0xF8) == 0xF0 ? 3 : -1;
  if (more < 0) return 0xFFFD;
  char32_t cp = c & (0x3F >> more);
  for (int k = 0; k < more; ++k) {
    if (i >= s.size() || (static_cast<unsigned char>(s[i]) & 0xC0) != 0x80) return 0xFFFD;
    cp = (cp << 6) | (static_cast<unsigned char>(s[i++]) & 0x3F);
  }
  static constexpr char32_t kLeast[] = {0, 0x80, 0x800, 0x10000};
  if (cp < kLeast[more] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0xFFFD;
  return cp;
}

}  // namespace

DosName dos_name(std::string_view utf8) {
  DosName out;
  for (std::size_t i = 0; i < utf8.size();) {
    const char32_t cp = next_code_point(utf8, i);
    // Control characters keep their byte for the gate to refuse; so does a
    // glyph of codes 1-31 (U+263A is byte 1 on the drive). NUL is no name.
    const int byte = cp == 0 ? -1 : cp < 0x20 || cp == 0x7F ? static_cast<int>(cp) : cp437::from_code_point(cp);
    if (byte < 0) {
      out.bytes += '?';
      char code[16];
      std::snprintf(code, sizeof code, "U+%04X", static_cast<unsigned>(cp));
      if (!out.missing.empty()) out.missing += ' ';
      out.missing += code;
      continue;
    }
    out.bytes += static_cast<char>(byte);
  }
  return out;
}

bool has_control_bytes(std::string_view name) {
  for (unsigned char c : name)
    if (c < 0x20 || c == 0x7F) return true;
  return false;
}

}  // namespace un
