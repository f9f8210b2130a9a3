// Little-endian numbers appended to, or set in, a file being written (the
// module and animation formats are all little-endian).
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

namespace packgen_bytes {

inline void put16(std::string& out, unsigned v) {
  out += char(v & 0xFF);
  out += char((v >> 8) & 0xFF);
}
inline void put32(std::string& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out += char((v >> (8 * i)) & 0xFF);
}
inline void set16(std::string& out, std::size_t at, unsigned v) {
  out[at] = char(v & 0xFF);
  out[at + 1] = char((v >> 8) & 0xFF);
}
inline void set32(std::string& out, std::size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) out[at + i] = char((v >> (8 * i)) & 0xFF);
}

}  // namespace packgen_bytes
