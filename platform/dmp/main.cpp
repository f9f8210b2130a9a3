// dmp [-l] MODULE
#include <string>
#include <vector>

#include "common/console/console.h"
#include "player_app.h"

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  dmp::Options options;
  if (!dmp::parse_arguments(args, options)) {
    console::write("Usage: dmp [-l] MODULE\r\n");
    return 1;
  }
  return dmp::run(options);
}
