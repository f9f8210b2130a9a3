// The installer's run: the continue question until it is answered, then
// the path questions and the install sequence.
#include "installer.h"

int RunInstaller() {
  char answer;
  do {
    answer = AskToContinue();
  } while (answer != 'Y' && answer != 'N' && answer != 'n' && answer != 'y');
  if (answer == 'Y' || answer == 'y') {
    pathNotice.clear();
    // The paths are asked again until no command line would be cut and the
    // pack directory could be entered: nothing runs on a cut line.
    for (;;) {
      AskPaths();
      if (AnswersFit() && InstallPack()) break;
    }
  }
  return 0;
}
