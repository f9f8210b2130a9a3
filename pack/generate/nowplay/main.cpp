// The runner songs' program (NAME.dvk in dravmodz, run as NAME.exe by the
// music runner while it plays NAME's module): a "now playing" screen with
// the song's title, which waits for a key and ends.
#include <string>

#include "console.h"
#include "kit.h"
#include "now_playing.h"

namespace {

constexpr int kLeft = 12, kRight = 69, kTop = 6, kBottom = 18;  // 1-based, the frame

void draw_frame() {
  SetColour(1);
  std::string rule(kRight - kLeft - 1, '\xcd');
  GotoXY(kLeft, kTop);
  WriteText("\xc9" + rule + "\xbb");
  for (int row = kTop + 1; row < kBottom; ++row) {
    GotoXY(kLeft, row);
    WriteText("\xba");
    GotoXY(kRight, row);
    WriteText("\xba");
  }
  GotoXY(kLeft, kBottom);
  WriteText("\xc8" + rule + "\xbc");
  std::string pack = "\xb5 " + std::string(pack_content::kPackName) + " \xc6";
  GotoXY((kLeft + kRight - int(pack.size())) / 2 + 1, kTop);
  SetColour(9);
  WriteText(pack);
}

// A still equaliser under the title: bars of lights, green to red.
void draw_equaliser(int row) {
  static constexpr int kHeights[] = {3, 5, 4, 6, 2, 5, 3, 4, 6, 3, 2, 4, 5, 3, 4, 2, 5, 6, 3, 4};
  int count = int(sizeof kHeights / sizeof kHeights[0]);
  int col = (kLeft + kRight) / 2 - count + 1;
  for (int i = 0; i < count; ++i)
    for (int level = 0; level < kHeights[i]; ++level) {
      GotoXY(col + 2 * i, row - level);
      SetColour(level < 3 ? 10 : level < 5 ? 14 : 12);
      WriteText("\xfe");
    }
}

}  // namespace

int main(int argc, char** argv) {
  const pack_content::Song* song = nowplay::song_for_program(argc > 0 ? argv[0] : "");
  ClearScreen();
  PickPalette();
  draw_frame();

  GotoXY(kLeft + 3, kTop + 2);
  SetColour(Palette.colour3);
  WriteText("\x0e now playing");

  if (song) {
    std::string_view p[5];
    int width = 0;
    for (int i = 0; i < 5; ++i) {
      p[i] = song->title.piece[i];
      width += int(p[i].size());
    }
    GotoXY((kLeft + kRight - width) / 2 + 1, kTop + 4);
    ChunkedLabel(p[0], p[1], p[2], p[3], p[4]);
  } else {
    std::string_view name = pack_content::kPackName;
    GotoXY((kLeft + kRight - int(name.size())) / 2 + 1, kTop + 4);
    SetColour(Palette.colour1);
    WriteText(name);
  }
  draw_equaliser(kTop + 10);

  std::string prompt = "press any key to return";
  GotoXY((kLeft + kRight - int(prompt.size())) / 2 + 1, kBottom - 1);
  SetColour(8);
  WriteText(prompt);
  GotoXY(1, 25);
  ReadKey();
  // The screen stays as it is: the jukebox clears it when the runner ends.
  SetColour(7);
  console::close();
  return 0;
}
