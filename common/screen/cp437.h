// Code page 437 to Unicode: the one table the console, the tests and the
// content generator share.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

namespace cp437 {
// UTF-8 of the glyph DOS shows for a byte (codes 1-31 and 127 as their
// pictures, 0 and 255 as a space). The bytes behind each view are four
// long, so a caller may copy four and advance by the view's size.
struct GlyphTable {
  char bytes[256][4];
  unsigned char length[256];
};
extern const GlyphTable kGlyphTable;
inline std::string_view glyph(uint8_t code) { return {kGlyphTable.bytes[code], kGlyphTable.length[code]}; }
// Unicode code point of that glyph.
char32_t code_point(uint8_t code);
// Byte of code page 437 for a code point, or -1 when it has none.
int from_code_point(char32_t cp);
// A whole UTF-8 text in code page 437 (characters without a byte become '?').
std::string from_utf8(std::string_view utf8);
std::string to_utf8(std::string_view bytes);
}  // namespace cp437
