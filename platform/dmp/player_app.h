// "dmp [-l] MODULE": plays a module full-screen on the console until Esc or
// the end of the song. With -l (the jukebox's form) every subsong plays
// once and the player returns at the end; without it the loop mode is
// PACK_DMP_LOOP's ("once", "all" or "repeat", the default). L changes it
// while the song plays.
#pragma once
#include <string>
#include <vector>

#include "module_engine.h"

namespace dmp {

struct Options {
  bool once = false;  // -l
  std::string module;
};

bool parse_arguments(const std::vector<std::string>& args, Options& out);
// The loop mode to start with: -l's, or the setting's (`setting` may be
// null); a setting of no mode's name is named in `complaint` and the
// default is taken.
audio::LoopMode starting_loop_mode(const Options& options, const char* setting, std::string* complaint);
int run(const Options& options);

}  // namespace dmp
