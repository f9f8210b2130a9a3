// A child for the runner's tests. It writes "child ran" and the host
// directory it ran in to child.log in that directory, draws a line on the
// console, then sleeps CHILD_SLEEP_MS and, with CHILD_WAIT_KEY set, waits
// for a key. Ends with the
// status in CHILD_STATUS (default 0).
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "common/console/console.h"

int main() {
  char cwd[4096];
  if (!getcwd(cwd, sizeof cwd)) cwd[0] = '\0';
  if (std::FILE* f = std::fopen("child.log", "a")) {
    std::fprintf(f, "child ran in %s\n", cwd);
    std::fclose(f);
  }
  console::goto_xy(10, 12);
  console::set_attr(0x1E);
  console::write("The child drew this line.");
  console::flush();
  if (const char* ms = std::getenv("CHILD_SLEEP_MS")) usleep(static_cast<useconds_t>(std::atoi(ms)) * 1000);
  if (std::getenv("CHILD_WAIT_KEY")) console::read_key();
  const char* status = std::getenv("CHILD_STATUS");
  return status ? std::atoi(status) : 0;
}
