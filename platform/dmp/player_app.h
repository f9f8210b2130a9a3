// "dmp [-l] MODULE": plays a module full-screen on the console until Esc;
// with -l the song plays once and the player returns at its end.
#pragma once
#include <string>
#include <vector>

namespace dmp {

struct Options {
  bool once = false;  // -l
  std::string module;
};

bool parse_arguments(const std::vector<std::string>& args, Options& out);
int run(const Options& options);

}  // namespace dmp
