// The music jukebox: the pack's eight songs on three pages of five menu
// lines, each played by the module player or under the music runner, and
// the page shown again after every song until "Exit!".
//
// A page's Enter fills the two song slots (playerSong, runnerSong); the
// jukebox loop then plays what they hold. The slots keep their values, so
// a leave key on the page that comes back plays the same song again; only
// "Exit!" empties both and so ends the visit.
#include "command_line.h"
#include "frontend.h"
#include "common/kit/kit.h"

int JukeboxPage = 0;
Text playerSong;
Text runnerSong;
Text runnerProgram;

namespace {

enum class Line { Song, More, Back, Random, Exit };

struct PageLine {
  Line kind;
  int song;  // index into SongTable for a song line
};

// What each menu line of the three pages is.
const PageLine kPages[3][5] = {
    {{Line::Song, 0}, {Line::Song, 1}, {Line::Song, 2}, {Line::More, 0}, {Line::Exit, 0}},
    {{Line::Song, 3}, {Line::Song, 4}, {Line::Song, 5}, {Line::More, 0}, {Line::Exit, 0}},
    {{Line::Song, 6}, {Line::Song, 7}, {Line::Random, 0}, {Line::Back, 0}, {Line::Exit, 0}},
};

const pack_content::Chunks kMore = {{"M", "o", "r", "e", "!"}};
const pack_content::Chunks kBack = {{"B", "a", "c", "k", "!"}};
const pack_content::Chunks kRandom = {{"Pl", "ay ", "at ra", "nd", "om"}};
const pack_content::Chunks kExit = {{"E", "x", "i", "t", "!"}};

const pack_content::Chunks& LabelOf(const PageLine& line) {
  switch (line.kind) {
    case Line::Song: return SongTable[line.song].title;
    case Line::More: return kMore;
    case Line::Back: return kBack;
    case Line::Random: return kRandom;
    case Line::Exit: break;
  }
  return kExit;
}

void WriteLabel(int page, int item) {
  const auto& pieces = LabelOf(kPages[page - 1][item - 1]).piece;
  const int c1 = Palette.colour1, c2 = Palette.colour2, c3 = Palette.colour3;
  // The title of page 1, item 2 is the one label whose fourth chunk is not
  // in colour2.
  if (page == 1 && item == 2) {
    const int colours[5] = {c1, c2, c3, c1, c1};
    ColouredPieces(pieces, colours);
  } else {
    ChunkedLabel(pieces[0], pieces[1], pieces[2], pieces[3], pieces[4]);
  }
}

// A song chosen: its slot holds it, the other slot is emptied.
void Choose(const pack_content::Song& song) {
  if (song.path == pack_content::SongPath::Runner) {
    runnerSong = song.base_name;
    playerSong.clear();
  } else {
    playerSong = song.base_name;
    runnerSong.clear();
  }
}

void PlayAtRandom() {
  int n = static_cast<int>(ClockRandom(8)) + 1;
  playerSong.clear();
  runnerSong.clear();
  for (const auto& song : SongTable)
    if (song.draw_number == n) Choose(song);
}

void CarryOut(int page, int item) {
  const PageLine& line = kPages[page - 1][item - 1];
  switch (line.kind) {
    case Line::Song: Choose(SongTable[line.song]); break;
    case Line::More: RunJukeboxPage(page + 1); break;
    case Line::Back:
      runnerSong = kBackMarker;
      playerSong.clear();
      JukeboxPage = 1;
      break;
    case Line::Random: PlayAtRandom(); break;
    case Line::Exit:
      playerSong.clear();
      runnerSong.clear();
      break;
  }
}

}  // namespace

void DrawJukeboxPage(int page) {
  RunCommand("cls");
  ClearScreen();
  PickPalette();
  SetColour(Palette.colour1);
  RunCommand("type ..\\pack.dvk");
  GotoXY(25, 8);
  WriteText("\xAF\xAF");
  for (int item = 1; item <= 5; ++item) {
    GotoXY(27, 2 * item + 6);
    WriteLabel(page, item);
  }
  MenuCursor = 1;
}

// One page, until one line is chosen or a leave key is pressed. "More!"
// runs the next page inside this one, and whatever ends that page ends
// this one too: the jukebox loop sees exactly one choice or leave key.
void RunJukeboxPage(int page) {
  JukeboxPage = page;
  DrawJukeboxPage(page);
  if (RunMenuCursor() == MenuEvent::Leave) return;
  ClearScreen();
  CarryOut(page, MenuCursor);
}

void PlayChoice() {
  RunCommand("cls");
  if (!playerSong.empty()) RunJoined({"dmp -l ", playerSong});
  if (!runnerSong.empty() && runnerSong.view() != kBackMarker) {
    runnerProgram = runnerSong;
    runnerProgram += ".exe";
    RunJoined({"ren ", runnerSong, ".dvk ", runnerProgram});
    RunJoined({"..\\intromod ", runnerProgram, " ", runnerSong, " -q"});
    // A target of this form keeps the base name: the program is NAME.dvk again.
    RunJoined({"ren ", runnerProgram, " *.dvk"});
  }
  RunCommand("cls");
}

void RunJukebox() {
  RunCommand("cls");
  if (soundCard) {
    JukeboxPage = 1;
    RunCommand("cd dravmodz");
    RunCommand("cls");
    do {
      RunJukeboxPage(JukeboxPage);
      PlayChoice();
    } while (!playerSong.empty() || !runnerSong.empty());
    RunCommand("cd..");
  } else {
    ClearScreen();
    RunCommand("type pack.dvk");
    PickPalette();
    GotoXY(23, 12);
    SetColour(Palette.colour1);
    ChunkedLabel("But you ", "do not ", "have a ", "sound ", "card!");
  }
  // "Exit!" is item 5 of a page: 3 keeps the main sequence from taking it
  // for the main menu's "5. Exit".
  MenuCursor = 3;
}
