// doscmd: the pack's command interpreter. "doscmd /C LINE" runs one line;
// without arguments it is an interactive prompt.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "common/console/console.h"
#include "common/dos/dospath.h"
#include "common/dos/drive_box.h"
#include "dos_messages.h"
#include "interpreter.h"

int main(int argc, char** argv) {
  console::open();
  // Started from a shell in a directory whose DOS name would not fit:
  // no command runs, rather than in some other directory.
  if (console::is_owner()) {
    if (std::size_t length = dos::host_cwd_too_deep()) {
      char message[160];
      std::snprintf(message, sizeof message,
                    "The current directory is deeper than DOS allows:\r\nits DOS name has %zu characters, at most %zu fit.\r\n",
                    length, dos::max_dir_length());
      console::write(message);
      return 1;
    }
  }
  // The interpreter follows the DOS current directory of the run.
  if (!dos::follow_current_dir()) console::write("Invalid directory\r\n");
  if (argc >= 2 && (dos::same_name(argv[1], "/C") || dos::same_name(argv[1], "/K"))) {
    std::string line;
    for (int i = 2; i < argc; ++i) {
      if (i > 2) line += ' ';
      line += argv[i];
    }
    bool keep = dos::same_name(argv[1], "/K");
    if (doscmd::run_line(line) == doscmd::Outcome::Exit || !keep) return 0;
    doscmd::run_prompt();
    return 0;
  }
  if (argc >= 2) {
    console::write(std::string(doscmd::msg::kInvalidSwitch) + "\r\n");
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
