// Command lines made of pieces: the pieces are joined into the kit's
// CommandLine (cut at its 127 characters) and the line is run.
#pragma once
#include <initializer_list>
#include <string_view>

#include "common/kit/kit.h"

inline void RunJoined(std::initializer_list<std::string_view> pieces) {
  CommandLine.clear();
  for (std::string_view p : pieces) CommandLine += p;
  RunCommand();
}
