// A small program on the console kit, for the kit's program tests: each
// scenario runs the kit the way the pack programs do and writes what it
// saw on row 25 (or as the scenario says), so the test reads it back from
// the screen.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "common/console/console.h"
#include "common/kit/kit.h"

namespace {

void report(const std::string& text) {
  GotoXY(1, 25);
  WriteText(text);
}

}  // namespace

int main(int argc, char** argv) {
  std::string scenario = argc > 1 ? argv[1] : "";
  if (scenario == "empty") {
    GotoXY(1, 3);
    CommandLine = "";
    RunCommand();
    WriteText("after");  // lands on row 3 when nothing was written
  } else if (scenario == "long") {
    std::string line = "echo ";
    while (line.size() < 130) line += static_cast<char>('a' + line.size() % 26);
    RunCommand(line);
  } else if (scenario == "commands") {
    // Each argument after the scenario is one command line, run in order.
    for (int i = 2; i < argc; ++i) RunCommand(argv[i]);
  } else if (scenario == "commands-wait") {
    // The same, then a key read, so the screen stays up in a terminal.
    for (int i = 2; i < argc; ++i) RunCommand(argv[i]);
    ReadKey();
  } else if (scenario == "scroll") {
    GotoXY(1, 2);
    WriteText("MARK");
    GotoXY(1, 24);
    RunCommand("echo x");
    WriteText("row");
  } else if (scenario == "menu") {
    ClearScreen();
    MenuCursor = 1;
    DrawMarker();
    MenuEvent e = RunMenuCursor();
    report("item " + std::to_string(MenuCursor) + (e == MenuEvent::Select ? " select" : " leave"));
  } else if (scenario == "answers") {
    // Reads n answers, then shows their codes.
    int n = argc > 2 ? std::atoi(argv[2]) : 1;
    std::string codes;
    for (int i = 0; i < n; ++i) codes += std::to_string(static_cast<int>(static_cast<unsigned char>(ReadAnswer()))) + " ";
    report(codes);
  } else if (scenario == "prompt") {
    static const std::string_view pieces[5] = {"Do yo", "u hav", "e a so", "und c", "ard? "};
    char c = PromptLoop(30, 10, pieces, "YyNn");
    report(std::string("answer ") + c);
  } else if (scenario == "line") {
    // A typed line read at (column, row), then its text on row 25.
    GotoXY(std::atoi(argv[2]), std::atoi(argv[3]));
    FixedText<126> line = ReadLine();
    report("[" + std::string(line.str()) + "]");
  } else if (scenario == "type-keys") {
    // "type FILE", then the codes of the next n keys on row 25.
    RunCommand("type " + std::string(argv[2]));
    int n = argc > 3 ? std::atoi(argv[3]) : 0;
    std::string codes;
    for (int i = 0; i < n; ++i) codes += std::to_string(ReadKey()) + " ";
    report(codes);
  } else if (scenario == "write") {
    for (int i = 2; i < argc; ++i) WriteText(argv[i]);
  } else {
    std::fprintf(stderr, "kit_probe: unknown scenario\n");
    return 2;
  }
  return 0;
}
