// The console kit (see kit.h): the pack programs' own operations on the
// console and the command runner.
#include "common/kit/kit.h"

#include <unistd.h>

#include <cstdlib>

#include "common/segment/clock.h"
#include "common/console/console.h"
#include "common/dos/dos_keys.h"
#include "common/dos/dospath.h"
#include "common/console/line_input.h"
#include "common/console/process.h"

CommandText CommandLine;
PaletteColours Palette;
int MenuCursor = 0;

namespace {

// The program's own colour: it starts as the cell under the cursor (blink
// off) and only the foreground is ever set, so the background found at
// start stays for every write and clear. Children may change the console's
// colour; the program's comes back after each of them.
bool g_started = false;
uint8_t g_attr = 0x07;

void start() {
  if (g_started) return;
  g_started = true;
  console::open();
  console::Cell under = console::cell(console::cursor_row(), console::cursor_col());
  g_attr = static_cast<uint8_t>(under.attr & 0x7F);
  console::set_attr(g_attr);
}

// The typed line of ReadAnswer: the characters and the line end.
char g_line[line_input::kMaxTyped + 2];
int g_line_length = 0;
int g_line_pos = 0;

}  // namespace

void RunCommand() {
  start();
  if (CommandLine.empty()) return;
  const char* comspec = std::getenv("COMSPEC");
  console::flush();
  console::set_break_watch(false);  // the child's break key is its own
  int status = process::run(comspec ? comspec : "", {"/C", CommandLine.str()});
  console::set_break_watch(true);
  // The child may have changed the DOS current directory: so does the
  // program. A directory gone is said by the next command line.
  dos::follow_current_dir();
  console::set_attr(g_attr);
  if (status < 0) {
    WriteText("Could not execute COMMAND.COM");
    WriteLineBreak();
  }
  WriteLineBreak();
}

void RunCommand(std::string_view line) {
  CommandLine = line;
  RunCommand();
}

uint32_t ClockRandom(uint32_t n) {
  pack_clock::TimeOfDay t = pack_clock::now();
  uint32_t seed = static_cast<uint32_t>((t.hour * 256 + t.minute) & 0xFFFF) |
                  (static_cast<uint32_t>((t.second * 256 + t.hundredths) & 0xFFFF) << 16);
  seed = seed * 134775813u + 1u;
  return static_cast<uint32_t>((static_cast<uint64_t>(seed) * n) >> 32);
}

void PickPalette() {
  Palette.hue = static_cast<int>(ClockRandom(5)) + 1;
  int r = static_cast<int>(ClockRandom(2)) + 1;
  Palette.colour2 = Palette.hue;
  if (r == 1) { Palette.colour1 = 8; Palette.colour3 = Palette.hue + 8; }
  else { Palette.colour1 = Palette.hue + 8; Palette.colour3 = 8; }
}

void ClearScreen() {
  start();
  console::set_attr(g_attr);
  console::clear();
}

void GotoXY(int col, int row) { start(); console::goto_xy(col - 1, row - 1); }

void SetColour(int colour) {
  start();
  g_attr = static_cast<uint8_t>((g_attr & 0x70) | (colour & 0x0F));
  console::set_attr(g_attr);
}

void WriteText(std::string_view text) {
  start();
  console::set_attr(g_attr);
  console::write(text);
}

void WriteLineBreak() { WriteText("\r\n"); }

int ReadKey() { start(); return console::read_key(); }

void ColouredPieces(const std::string_view (&pieces)[5], const int (&colours)[5]) {
  for (int i = 0; i < 5; ++i) {
    SetColour(colours[i]);
    WriteText(pieces[i]);
  }
}

void ChunkedLabel(std::string_view p1, std::string_view p2, std::string_view p3, std::string_view p4,
                  std::string_view p5) {
  const std::string_view pieces[5] = {p1, p2, p3, p4, p5};
  const int colours[5] = {Palette.colour1, Palette.colour2, Palette.colour3, Palette.colour2, Palette.colour1};
  ColouredPieces(pieces, colours);
}

void DrawMarker() {
  GotoXY(25, 2 * MenuCursor + 6);
  WriteText("\xAF\xAF");
}

void EraseMarker() {
  GotoXY(25, 2 * MenuCursor + 6);
  WriteText("  ");
}

bool MenuKey(int key, MenuEvent& event) {
  switch (key) {
    case 0: {
      int scan = ReadKey();
      if (scan == key::scan::Up || scan == key::scan::Down) {
        EraseMarker();
        if (scan == key::scan::Up) MenuCursor = MenuCursor <= 1 ? 5 : MenuCursor - 1;
        else MenuCursor = MenuCursor >= 5 ? 1 : MenuCursor + 1;
        DrawMarker();
      }
      return false;
    }
    case key::Enter: event = MenuEvent::Select; return true;
    case key::Esc:
    case key::CtrlC: event = MenuEvent::Leave; return true;
    default: return false;
  }
}

MenuEvent RunMenuCursor() {
  MenuEvent event = MenuEvent::Leave;
  while (!MenuKey(ReadKey(), event)) {
  }
  return event;
}

char ReadAnswer() {
  start();
  if (g_line_pos < g_line_length) return g_line[g_line_pos++];
  int n = line_input::read_typed(g_line);
  g_line[n] = '\r';
  g_line[n + 1] = '\n';
  g_line_length = n + 2;
  g_line_pos = 1;
  return g_line[0];
}

FixedText<126> ReadLine() {
  start();
  g_line_length = g_line_pos = 0;  // nothing of an earlier line stays pending
  return line_input::read_line();
}

char PromptLoop(int col, int row, const std::string_view (&pieces)[5], std::string_view accepted) {
  for (;;) {
    PickPalette();
    GotoXY(col, row);
    ChunkedLabel(pieces[0], pieces[1], pieces[2], pieces[3], pieces[4]);
    SetColour(Palette.colour3);
    char c = ReadAnswer();
    if (accepted.find(c) != std::string_view::npos) return c;
  }
}
