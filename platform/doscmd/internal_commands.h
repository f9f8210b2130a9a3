// The interpreter's internal commands, one row each: the command, the names
// it is typed by (several have two) and the handler that carries it out.
// The reading of a line (command_line.h) finds a command by these names;
// the interpreter runs the row's handler.
#pragma once
#include <array>
#include <span>
#include <string_view>

#include "command_line.h"
#include "interpreter.h"

namespace doscmd {

struct InternalCommand {
  Internal command;
  std::array<std::string_view, 2> names;   // the second empty where there is one
  Outcome (*run)(std::string_view args);   // null for "if", which run_line carries out
};

// Every internal command, one row each.
std::span<const InternalCommand> internal_commands();

// The row of a command.
const InternalCommand& internal_command(Internal command);

}  // namespace doscmd
