// Start-up and shutdown: the sound-card question, the shipped tools under
// their runnable names for the time the front end runs, the device menu and
// the intro; at the end the outro and every shipped name given back.
#include "command_line.h"
#include "frontend.h"
#include "common/kit/kit.h"
#include "sound_devices.h"

namespace {

void Label(const pack_content::Chunks& c) {
  ChunkedLabel(c.piece[0], c.piece[1], c.piece[2], c.piece[3], c.piece[4]);
}

// The tools of the pack directory: shipped name and runnable name.
struct Rename {
  std::string_view shipped;
  std::string_view runnable;
};
const Rename kPackTools[3] = {
    {"playmus.dvk", "intromod.exe"},  // the music runner
    {"art.dvk", "gifs.exe"},          // the art browser
    {"state.use", "state.com"},       // the pack statement viewer
};

void RenameTo(std::string_view from, std::string_view to) { RunJoined({"ren ", from, " ", to}); }

// "ren CONFIG.cfg vpreg.cfg" and back.
void RenameConfig(bool to_runnable) {
  if (to_runnable) RunJoined({"ren ", soundDevice, ".cfg vpreg.cfg"});
  else RunJoined({"ren vpreg.cfg ", soundDevice, ".cfg"});
}

}  // namespace

void StartUp() {
  ClearScreen();
  RunCommand("type pack.dvk");
  static const std::string_view question[5] = {"Do yo", "u hav", "e a so", "und c", "ard? "};
  char c = PromptLoop(30, 10, question, "YyNn");
  soundCard = c == 'Y' || c == 'y';
  for (const auto& t : kPackTools) RenameTo(t.shipped, t.runnable);
  if (!soundCard) return;
  char answer;
  do {
    answer = AskSoundDevice();
  } while (!FindSoundDevice(answer));
  PlayIntro(answer);
}

char AskSoundDevice() {
  ClearScreen();
  PickPalette();
  SetColour(Palette.colour1);
  for (const auto& d : kSoundDevices) {
    GotoXY(5, d.row);
    Label(d.label);
  }
  GotoXY(5, 20);
  ChunkedLabel("If you do not h", "ave any of the a", "bove listed th", "en select a com", "patible type");
  GotoXY(40, 9);
  ChunkedLabel("Whi", "ch d", "o you s", "ele", "ct? ");
  SetColour(Palette.colour3);
  return ReadAnswer();
}

void PlayIntro(char answer) {
  const SoundDevice* device = FindSoundDevice(answer);
  if (!device) return;  // StartUp asks until a digit 1..9 comes
  RunCommand("cd dravtro");
  RenameTo("dravtro.man", "vpreg.exe");
  soundDevice = device->config;
  RenameConfig(true);
  RunCommand("vpreg dravtro.mus /fli=dravtro.dvk");
  RunCommand("cd..");
}

void ShutDown() {
  if (soundCard) {
    RunCommand("cd dravtro");
    RunCommand("vpreg dravtro.mus /fli=dravend.dvk");
    RunCommand("cd..");
  }
  for (const auto& t : kPackTools) RenameTo(t.runnable, t.shipped);
  if (soundCard) {
    RunCommand("cd dravtro");
    RenameConfig(false);
    RenameTo("vpreg.exe", "dravtro.man");
    RunCommand("cd..");
  }
}
