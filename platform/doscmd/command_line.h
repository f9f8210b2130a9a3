// Reading a command line, apart from carrying it out: which kind of line it
// is, the internal command and its argument text, the words of the
// arguments, the forms of an "if" condition, and a program's name and tail.
// Pure functions of the text: nothing here looks at a disk, the console or
// the environment, so the interpreter's reading of a line can be tested and
// fuzzed without running anything.
#pragma once
#include <string>
#include <string_view>
#include <vector>

namespace doscmd {

// Blanks and tabs off the front; blanks, tabs, CR and LF off the end.
std::string_view trim(std::string_view s);

// The arguments of an internal command as words: blanks, tabs, ',', ';'
// and '=' separate.
std::vector<std::string> words(std::string_view s);

// A program's tail as its arguments: only blanks and tabs separate.
std::vector<std::string> program_arguments(std::string_view tail);

// The interpreter's internal commands (several have two names).
enum class Internal { Cls, Cd, Md, Rd, Ren, Type, Del, Copy, Pause, Exit, Echo, Ver, Dir, Rem, If };
constexpr int kInternalCount = static_cast<int>(Internal::If) + 1;

// The internal command of a name, without regard to case; false if none.
bool find_internal(std::string_view name, Internal& command);

struct ParsedLine {
  enum class Kind { Empty, DriveChange, Internal, Program };
  Kind kind = Kind::Empty;
  char drive = 0;                       // DriveChange: the drive letter, upper case
  Internal command = Internal::Cls;     // Internal
  std::string_view args;                // Internal: the argument text
  std::string_view program;             // Program: its name as typed
  std::string_view tail;                // Program: the rest of the line, trimmed
};

// What a line asks for. A leading '@' is dropped; "C:" alone changes the
// drive; an internal command's name ends at the first character that cannot
// be part of it ("cd..", "cd\" and "dir/w" are commands with arguments);
// anything else names a program. The views point into `line`.
ParsedLine parse_line(std::string_view line);

// The argument text of "if": [not] exist NAME | [not] errorlevel N |
// [not] A==B, then the command that runs when the condition holds.
struct IfCondition {
  enum class Kind { Exist, ErrorLevel, Equal, SyntaxError };
  Kind kind = Kind::SyntaxError;
  bool negate = false;
  std::string_view operand;             // Exist: the name; ErrorLevel: the number as typed
  std::string_view left, right;         // Equal: the two sides of "=="
  std::string_view command;             // the line to run, trimmed; never empty unless SyntaxError
};
IfCondition parse_if(std::string_view args);

}  // namespace doscmd
