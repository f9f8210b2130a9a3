// Stands in for the front end around the browser: runs each argument as
// one command line through the interpreter ("gifs.exe", then whatever
// should run next), so a test sees in which directory the browser left
// its caller.
#include "common/kit/kit.h"

int main(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) RunCommand(argv[i]);
  return 0;
}
