// Turns a seed list into a seed directory: each line of the list that
// holds a quoted text ("...", with \\, \" and \xNN escapes, as in
// libFuzzer's dictionaries) becomes one file of the directory. Lines
// starting with # are comments.
//
//   fuzz_seed_writer LIST DIRECTORY
#include <cstdio>
#include <fstream>
#include <string>

#include "quoted_bytes.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s LIST DIRECTORY\n", argv[0]);
    return 2;
  }
  std::ifstream in(argv[1]);
  if (!in) {
    std::fprintf(stderr, "cannot read %s\n", argv[1]);
    return 1;
  }
  std::string line, bytes;
  int number = 0, line_number = 0;
  while (std::getline(in, line)) {
    ++line_number;
    if (line.empty() || line[0] == '#') continue;
    if (!fuzz::unquote(line, bytes)) {
      std::fprintf(stderr, "%s:%d: not a quoted seed\n", argv[1], line_number);
      return 1;
    }
    char name[32];
    std::snprintf(name, sizeof name, "/seed-%03d", ++number);
    std::ofstream out(std::string(argv[2]) + name, std::ios::binary);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out) {
      std::fprintf(stderr, "cannot write into %s\n", argv[2]);
      return 1;
    }
  }
  return 0;
}
