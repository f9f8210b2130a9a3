// The music runner: "intromod PROGRAM MODULE -q" plays MODULE, looping, while
// PROGRAM runs as a child in the current directory, and returns when the
// program has ended, with the music stopped. The program is found as the
// command interpreter finds programs ("gifs" is gifs.exe); the module as
// every player finds modules (module_lookup.h).
#pragma once
#include <string>
#include <vector>

namespace intromod {

struct Arguments {
  std::string program;
  std::string module;
  bool quiet = false;  // "-q": no line naming the module
};

// False when the command line is not PROGRAM MODULE [-q].
bool parse_arguments(const std::vector<std::string>& args, Arguments& out);

// Runs the whole thing on the console; gives the exit status.
int run(const Arguments& args);

}  // namespace intromod
