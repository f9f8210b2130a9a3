// intromod PROGRAM MODULE -q
#include <string>
#include <vector>

#include "common/console/console.h"
#include "music_runner.h"

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  intromod::Arguments parsed;
  if (!intromod::parse_arguments(args, parsed)) {
    console::write("Usage: intromod PROGRAM MODULE [-q]\r\n");
    return 1;
  }
  return intromod::run(parsed);
}
