// Numbers as DOS writes them: "1,234,567" bytes in dir's columns and in the
// unpacker's room checks. Header only, for cores that link no console.
#pragma once
#include <string>

namespace dos {

inline std::string grouped(unsigned long long n) {
  std::string digits = std::to_string(n), out;
  for (std::size_t i = 0; i < digits.size(); ++i) {
    if (i > 0 && (digits.size() - i) % 3 == 0) out += ',';
    out += digits[i];
  }
  return out;
}

}  // namespace dos
