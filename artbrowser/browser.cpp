// The art browser's pages and its command lines (see browser.h).
//
// The browser keeps no file open and looks at no result: it changes
// directory, shows the banner and the pictures with "type", holds a picture
// with "pause" and starts the viewer, each as one command line. The DOS
// current directory those lines leave behind is the one the next line runs
// in, and the one the browser hands back to its caller.
#include "browser.h"

#include <strings.h>

#include <string_view>

#include "common/console/console.h"
#include "content.h"
#include "common/dos/dospath.h"
#include "common/kit/kit.h"

int CurrentPage = 1;
Text PictureName;

namespace {

constexpr int kLastPage = 8;  // "Gifs!" instead of "More!"; pages only go forward

const auto& ArtCatalogue = pack_content::kArtCatalogue;

// The fixed items, one letter a piece.
constexpr pack_content::Chunks kMore = {{"M", "o", "r", "e", "!"}};
constexpr pack_content::Chunks kGifs = {{"G", "i", "f", "s", "!"}};
constexpr pack_content::Chunks kExit = {{"E", "x", "i", "t", "!"}};

// What Enter does on each item of a page.
enum class ItemAction { ChoosePicture, NextPage, Slideshow, Exit };

ItemAction ActionOf(int page, int item) {
  if (item <= 3) return ItemAction::ChoosePicture;
  if (item == 4) return page < kLastPage ? ItemAction::NextPage : ItemAction::Slideshow;
  return ItemAction::Exit;
}

const pack_content::Chunks& LabelOf(int page, int item) {
  if (item <= 3) return ArtCatalogue[page - 1][item - 1].title;
  if (item == 4) return page < kLastPage ? kMore : kGifs;
  return kExit;
}

// The directory the browser was started in. Every "cd.." the browser sends
// climbs out of dravsi or dravgif back to it; when the "cd" into one of them
// failed (the directory is missing), the browser is still in the pack
// directory, and a "cd.." then would leave the pack for its parent. So the
// climb is sent only from below the pack directory.
dos::Location packDirectory;

bool BelowPackDirectory() {
  dos::Location here = dos::current();
  if (here.drive != packDirectory.drive) return false;
  const std::string& top = packDirectory.dir;
  std::size_t prefix = top == "\\" ? 1 : top.size() + 1;  // "\X..." below the root, "\TOP\X..." below \TOP
  if (here.dir.size() <= prefix) return false;
  if (top != "\\" && here.dir[top.size()] != '\\') return false;
  return strncasecmp(here.dir.c_str(), top.c_str(), top.size()) == 0;
}

void BackToPackDirectory() {
  if (BelowPackDirectory()) RunCommand("cd..");
}

}  // namespace

void DrawPage(int page) {
  RunCommand("cls");
  ClearScreen();
  GotoXY(1, 1);
  PickPalette();
  SetColour(Palette.colour1);
  RunCommand("type ..\\pack.dvk");
  MenuCursor = 1;
  DrawMarker();
  for (int item = 1; item <= 5; ++item) {
    const pack_content::Chunks& label = LabelOf(page, item);
    GotoXY(27, 2 * item + 6);
    ChunkedLabel(label.piece[0], label.piece[1], label.piece[2], label.piece[3], label.piece[4]);
  }
}

void RunPage(int page) {
  CurrentPage = page;
  DrawPage(page);
  // Up and Down move the marker; every other key but Enter, Esc and
  // Ctrl-C is nothing to the menu. Leaving keeps PictureName and the screen.
  if (RunMenuCursor() == MenuEvent::Leave) return;
  ClearScreen();
  GotoXY(1, 1);
  switch (ActionOf(page, MenuCursor)) {
    case ItemAction::ChoosePicture: PictureName = ArtCatalogue[page - 1][MenuCursor - 1].picture; break;
    case ItemAction::NextPage: RunPage(page + 1); break;  // this page ends when the next one does
    case ItemAction::Slideshow: StartSlideshow(); break;
    case ItemAction::Exit: PictureName.clear(); break;
  }
}

void ShowPicture() {
  if (PictureName.empty()) return;
  RunCommand("cls");
  CommandLine = "type ";
  CommandLine += PictureName;
  CommandLine += ".ans";
  RunCommand();
  RunCommand("pause");
}

void StartSlideshow() {
  PictureName.clear();
  RunCommand("cls");
  BackToPackDirectory();
  RunCommand("cd dravgif");
  RunCommand("cshow");
}

void RunBrowser() {
  // The console first: the program that opens the shared console first is
  // the one that sets the terminal up, and the DOS current directory lives
  // in that console.
  console::open();
  packDirectory = dos::current();
  RunCommand("cls");
  RunCommand("cd dravsi");
  CurrentPage = 1;
  do {
    RunPage(CurrentPage);
    ShowPicture();
  } while (!PictureName.empty());
  BackToPackDirectory();
}
