// The glyphs of a captured row.
#include "row_glyphs.h"

namespace robust {

std::vector<std::string> glyphs(const std::string& row) {
  std::vector<std::string> out;
  for (size_t i = 0; i < row.size();) {
    unsigned char c = static_cast<unsigned char>(row[i]);
    size_t len = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1;
    out.push_back(row.substr(i, len));
    i += len;
  }
  return out;
}

}  // namespace robust
