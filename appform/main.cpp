// drav: the application form of the pack.
#include <signal.h>

#include "application_run.h"
#include "common/console/console.h"
#include "console_io.h"
#include "form_io.h"

int main() {
  // A file grown past its limit is a failed write the form reports, not an
  // end of the program.
  signal(SIGXFSZ, SIG_IGN);
  static form::ConsoleIo console_io;
  form::set_io(&console_io);
  console::open();
  drav::MAIN();
  console::close();
  return 0;
}
