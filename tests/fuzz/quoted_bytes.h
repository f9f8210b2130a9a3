// Bytes written as a quoted text, as in libFuzzer's dictionaries: "..."
// with \\, \" and \xNN escapes. Seed lists and dictionaries use it.
#pragma once
#include <string>
#include <string_view>

namespace fuzz {

inline int hex_digit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The bytes of the first quoted text of a line; false when there is none
// or it is malformed.
inline bool unquote(std::string_view line, std::string& out) {
  std::size_t i = line.find('"');
  if (i == std::string_view::npos) return false;
  out.clear();
  for (++i; i < line.size() && line[i] != '"'; ++i) {
    if (line[i] != '\\') {
      out += line[i];
      continue;
    }
    if (++i >= line.size()) return false;
    if (line[i] == 'x' && i + 2 < line.size() && hex_digit(line[i + 1]) >= 0 && hex_digit(line[i + 2]) >= 0) {
      out += static_cast<char>(hex_digit(line[i + 1]) * 16 + hex_digit(line[i + 2]));
      i += 2;
    } else if (line[i] == '\\' || line[i] == '"') {
      out += line[i];
    } else {
      return false;
    }
  }
  return i < line.size();
}

}  // namespace fuzz
