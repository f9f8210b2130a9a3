// What the interpreter's commands share across their files: writing to the
// console, and the handlers that live in files of their own ("copy", "dir").
#pragma once
#include <string>
#include <string_view>

#include "interpreter.h"

namespace doscmd {

void say(std::string_view text);
void say_line(std::string_view text);

// "b." is the DOS name "B": a new name loses the dot that ends it, so the
// host name is the one that later commands find by "b".
std::string without_end_dot(std::string name);

Outcome cmd_copy(std::string_view args);
Outcome cmd_dir(std::string_view args);

}  // namespace doscmd
