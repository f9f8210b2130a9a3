// The DOS command interpreter: one command line at a time, written to the
// shared console. A line is one command: there are no pipes, redirections
// or chained commands, so text typed into a file name never becomes a
// second command.
#pragma once
#include <string_view>

namespace doscmd {

enum class Outcome { Continue, Exit };

// Carries out one command line.
Outcome run_line(std::string_view line);

// The interactive prompt: reads and runs lines until "exit".
void run_prompt();

}  // namespace doscmd
