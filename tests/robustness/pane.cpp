// Shell helpers of the robustness tests, and the glyphs of a captured row.
#include "pane.h"

#include <array>
#include <cstdio>

namespace robust {

// Quotes text for a shell command line, runs such a line for its output, and cuts a captured row
// into its UTF-8 characters.
std::string quote(const std::string& text) {
  std::string out = "'";
  for (char c : text) {
    // Closes the quotes, adds an escaped quote and reopens them.
    if (c == '\'') out += "'\\''";
    else out += c;
  }
  return out + "'";
}

std::string shell(const std::string& command) {
  std::string out;
  if (FILE* p = popen(command.c_str(), "r")) {
    std::array<char, 4096> buf;
    size_t n;
    while ((n = fread(buf.data(), 1, buf.size(), p)) > 0) out.append(buf.data(), n);
    pclose(p);
  }
  return out;
}

std::vector<std::string> glyphs(const std::string& row) {
  std::vector<std::string> out;
  for (size_t i = 0; i < row.size();) {
    unsigned char c = static_cast<unsigned char>(row[i]);
    // The lead byte gives the length: 0xE2 starts three bytes.
    size_t len = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1;
    out.push_back(row.substr(i, len));
    i += len;
  }
  return out;
}

}  // namespace robust
