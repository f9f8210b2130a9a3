// The launchers of the main menu's items 1, 2 and 4: the statement viewer,
// the art browser and the application form, each under the music runner
// when there is a sound card and started directly when there is none.
#include "command_line.h"
#include "frontend.h"
#include "common/kit/kit.h"

namespace {

// The runner line: PREFIX + backgroundModule + " -q".
void RunUnderMusic(std::string_view prefix) { RunJoined({prefix, backgroundModule, " -q"}); }

}  // namespace

void ShowStatement() {
  RunCommand("cls");
  if (soundCard) RunUnderMusic("intromod state.com dravmodz\\");
  else RunCommand("state.com");
}

void StartArtBrowser() {
  if (soundCard) RunUnderMusic("intromod gifs dravmodz\\");
  else RunCommand("gifs.exe");
}

std::string_view ModuleBehindForm(std::string_view drawn) {
  if (drawn != BackgroundModules[2]) return drawn;
  // Entries 2, 1, 4, 5, 6 for draws 0..4.
  static constexpr int kInstead[5] = {1, 0, 3, 4, 5};
  return BackgroundModules[kInstead[ClockRandom(5)]];
}

void StartApplication() {
  RunCommand("cls");
  RunCommand("cd dravapp");
  RunCommand("CLS");
  // The form is shipped as DRAV.DVK and runnable only for this run.
  RunCommand("REN DRAV.DVK DRAV.EXE");
  if (backgroundModule == BackgroundModules[2]) backgroundModule = ModuleBehindForm(backgroundModule);
  if (soundCard) RunUnderMusic("..\\intromod drav.exe ..\\dravmodz\\");
  else RunCommand("drav.exe");
  RunCommand("exit");
  // A data file the form left under its working name goes.
  RunCommand("if exist drav.dbf del drav.dbf");
  RunCommand("REN DRAV.EXE DRAV.DVK");
  RunCommand("cd..");
  MenuCursor = 4;
}
