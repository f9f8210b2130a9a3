// doscmd: the pack's command interpreter. "doscmd /C LINE" runs one line;
// without arguments it is an interactive prompt.
#include <strings.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "console.h"
#include "dospath.h"
#include "interpreter.h"

int main(int argc, char** argv) {
  console::open();
  // The interpreter follows the DOS current directory of the run.
  std::string here = dos::current_host_dir();
  if (!here.empty() && chdir(here.c_str()) != 0) {
    console::write("Invalid directory\r\n");
  }
  if (argc >= 2 && (strcasecmp(argv[1], "/C") == 0 || strcasecmp(argv[1], "/K") == 0)) {
    std::string line;
    for (int i = 2; i < argc; ++i) {
      if (i > 2) line += ' ';
      line += argv[i];
    }
    bool keep = strcasecmp(argv[1], "/K") == 0;
    if (doscmd::run_line(line) == doscmd::Outcome::Exit || !keep) return 0;
    doscmd::run_prompt();
    return 0;
  }
  if (argc >= 2) {
    console::write("Invalid switch\r\n");
    return 1;
  }
  // The interpreter is the COMSPEC of the programs it starts.
  if (!std::getenv("COMSPEC") || !*std::getenv("COMSPEC")) {
    char self[4096];
    ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
    if (n > 0) { self[n] = '\0'; setenv("COMSPEC", self, 1); }
  }
  doscmd::run_prompt();
  return 0;
}
