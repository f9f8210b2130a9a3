// The main sequence of the front end and its five-item main menu, drawn
// over the pack's banner and drawn anew, with new colours, after every
// action.
#include "frontend.h"
#include "common/kit/kit.h"

bool soundCard = false;
Text soundDevice;
Text backgroundModule;

namespace {

struct MenuItem {
  pack_content::Chunks label;
  void (*action)();  // nullptr: "Exit", which only ends the pass
  bool draws_background;  // the section runs under the music runner
};

// Item i is drawn at column 27, row 2*i+6.
const MenuItem kMainMenu[5] = {
    {{{"1. P", "ack ", "Sta", "tem", "ent"}}, ShowStatement, true},
    {{{"2. AN", "Si a", "nd", " GIF ", "ART"}}, StartArtBrowser, true},
    {{{"3. M", "ODz", " an", "d S", "3Mz"}}, RunJukebox, false},
    {{{"4. ", "DRA", "V App", "lict", "ion"}}, StartApplication, true},
    {{{"5. ", "E", "x", "i", "t"}}, nullptr, false},
};

constexpr int kExitItem = 5;

// The wait after a section: one key press, read whole, so that an
// extended key does not leave its scan code behind for the menu.
void WaitForKey() {
  if (ReadKey() == 0) ReadKey();
}

}  // namespace

void DrawMainMenu() {
  ClearScreen();
  PickPalette();
  SetColour(Palette.colour1);
  RunCommand("type pack.dvk");
  GotoXY(25, 8);
  WriteText("\xAF\xAF");
  for (int i = 0; i < 5; ++i) {
    const auto& p = kMainMenu[i].label.piece;
    GotoXY(27, 2 * (i + 1) + 6);
    ChunkedLabel(p[0], p[1], p[2], p[3], p[4]);
  }
  MenuCursor = 1;
}

void MainMenuLoop() {
  DrawMainMenu();
  MenuEvent event = RunMenuCursor();
  if (event == MenuEvent::Leave) return;
  ClearScreen();
  const MenuItem& item = kMainMenu[MenuCursor - 1];
  if (item.draws_background) backgroundModule = BackgroundModules[ClockRandom(6)];
  if (item.action) item.action();
  // What the section left on the screen stays until a key is pressed.
  WaitForKey();
}

int RunFrontEnd() {
  RunCommand("cls");
  StartUp();
  do {
    MainMenuLoop();
  } while (MenuCursor != kExitItem);
  ShutDown();
  RunCommand("cls");
  return 0;
}
