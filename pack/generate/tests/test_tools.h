// Helpers of the generator's tests: running a peer program, reading files,
// and what the console's ANSI interpreter makes of a byte stream.
#pragma once
#include <string>

#include "common/screen/screen.h"
#include "harness.h"

namespace testing_tools {

struct Output {
  int status = -1;
  std::string out;  // standard output (and error, when asked)
};
// Runs a shell command line and collects what it writes.
Output run(const std::string& command_line);
using harness::read_file;
std::string shell_quoted(const std::string& path);

struct Typed {
  screen::Model model;
  int scrolls = 0;
};
// The screen after the bytes up to the end-of-file mark went through the
// console's stream interpreter, as "type" writes them.
Typed type_onto_screen(const std::string& bytes);

}  // namespace testing_tools
