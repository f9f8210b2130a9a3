// What the front end's program tests share: a fake pack directory on a
// temporary drive (banner, the tools to rename, the intro files, the runner
// songs' programs), the keys a terminal sends, the command lines of the
// front end's recurring steps, and a check of a label on the screen.
#pragma once
#include <ostream>
#include <string>
#include <vector>

#include "harness.h"
#include "terminal_keys.h"

namespace harness {
// Logged lines print as "DIR> LINE" in test failures.
inline void PrintTo(const LoggedLine& l, std::ostream* os) { *os << "\n    " << l.dir << "> " << l.line; }
}  // namespace harness

namespace frontend_test {

using harness::LoggedLine;
using Lines = std::vector<LoggedLine>;

// A lone Esc as the very last byte of the keys can be lost when a program
// reads it ahead while writing and then sees the keyboard end; a key after
// it, which nothing reads, settles it as Esc.
inline const std::string kLastEsc = terminal_key::Esc + "z";
inline std::string times(int n, const std::string& key) {
  std::string s;
  for (int i = 0; i < n; ++i) s += key;
  return s;
}

// DOS directories as the logging interpreter shows them.
inline const std::string kPackDir = "C:\\DRAVPACK", kTroDir = kPackDir + "\\DRAVTRO",
                         kModDir = kPackDir + "\\DRAVMODZ", kAppDir = kPackDir + "\\DRAVAPP";

// Fixed clocks and what they give: every draw of a run reseeds from the
// same time, so one clock fixes the palette and every random choice.
struct Clock {
  const char* value;
  int colour1, colour2, colour3;
  int background_entry;  // 1..6, drawn for items 1, 2 and 4
  int random_draw;       // 1..8, "Play at random"
};
inline constexpr Clock kClockA = {"10:00:00.00", 8, 2, 10, 2, 3};
inline constexpr Clock kClockB = {"10:00:00.01", 13, 5, 8, 6, 7};

// The fixture pack copied to C:\DRAVPACK; programs run with it current.
class Pack {
 public:
  Pack();
  harness::Result run(const std::string& keys, const Clock& clock = kClockA,
                      std::map<std::string, std::string> env = {}) const;
  harness::Drive drive;
};

Lines join(std::initializer_list<Lines> parts);
// The lines of a run from `from` on.
Lines from(const harness::Result& r, size_t from);

// The front end's steps as command lines.
Lines start_no_card();                           // cls, banner, question, three renames
Lines start_with_card(const std::string& config);  // the same, then the intro with CONFIG.cfg
Lines menu();                                  // the main menu's banner
Lines shut_down_no_card();                        // three renames back and the last cls
Lines shut_down_with_card(const std::string& config);

// Keys for the sound-card question: "n" or "y" and device 1.
inline const std::string kNoCard = "n\r", kCard = "y1\r";

// Checks the five pieces of a label at (col,row), 1-based, each piece in
// its colour on a black background.
void expect_label(const harness::Result& r, int col, int row, const std::vector<std::string>& pieces,
                 const std::vector<int>& colours, const std::string& what);
// The same in the chunk rule's colours.
void expect_chunked(const harness::Result& r, int col, int row, const std::vector<std::string>& pieces,
                   const Clock& clock, const std::string& what);
// Occurrences of `text` in what the programs wrote to the terminal.
int count_written(const harness::Result& r, const std::string& text);

}  // namespace frontend_test
