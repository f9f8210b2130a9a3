// The installer's run: the continue question until it is answered, then
// the path questions and the install sequence.
#include "installer.h"

#include "common/kit/kit.h"

namespace {

bool YesOrNo(char c) { return c == 'Y' || c == 'N' || c == 'n' || c == 'y'; }

}  // namespace

int RunInstaller() {
  char answer;
  do {
    answer = AskToContinue();
  } while (!YesOrNo(answer));
  if (answer == 'Y' || answer == 'y') {
    pathNotice.clear();
    // Nothing runs on a cut line or outside the pack directory: after a
    // refusal the user answers the paths again or stops there.
    for (;;) {
      AskPaths();
      if (AnswersFit() && InstallPack()) break;
      do {
        answer = AskToTryAgain();
      } while (!YesOrNo(answer));
      if (answer == 'N' || answer == 'n') {
        WriteText("Nothing was installed.");
        WriteLineBreak();
        return kNothingInstalled;
      }
    }
  }
  return 0;
}
