// Fuzz target: any text as a command line to doscmd's reading of lines
// (never its carrying out: run_line starts programs). The chain of "if"
// conditions is followed as run_line follows it. Checked: every part read
// lies within the line; each "if" leaves a shorter line, so run_line's
// loop ends; names and words hold no separator; a program's name is
// never empty.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "command_line.h"
#include "fuzz_check.h"

namespace {

using doscmd::ParsedLine;

struct Within {
  std::string_view line;
  bool operator()(std::string_view part) const {
    if (part.empty()) return true;
    return part.data() >= line.data() && part.data() + part.size() <= line.data() + line.size();
  }
};

FUZZ_UNTRACED void check_words(const std::vector<std::string>& words, std::string_view separators) {
  for (const std::string& w : words) {
    FUZZ_CHECK(!w.empty(), "an empty word");
    FUZZ_CHECK(w.find_first_of(separators) == std::string::npos, "a separator inside a word");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  // A copy of exactly the input's size, so that reading past the line's
  // end shows.
  std::string owned(reinterpret_cast<const char*>(data), size);
  std::string_view line(owned);
  const Within within{line};
  for (;;) {
    ParsedLine p = doscmd::parse_line(line);
    switch (p.kind) {
      case ParsedLine::Kind::Empty: {
        std::string_view t = doscmd::trim(line);
        FUZZ_CHECK(t.empty() || (t[0] == '@' && doscmd::trim(t.substr(1)).empty()), "a line with a command read as empty");
        return 0;
      }
      case ParsedLine::Kind::DriveChange:
        FUZZ_CHECK(p.drive >= 'A' && p.drive <= 'Z', "a drive that is no letter");
        return 0;
      case ParsedLine::Kind::Program:
        FUZZ_CHECK(within(p.program) && within(p.tail), "program parts outside the line");
        FUZZ_CHECK(!p.program.empty(), "a program without a name");
        FUZZ_CHECK(p.program.find_first_of(" \t") == std::string_view::npos, "a blank in a program's name");
        FUZZ_CHECK(doscmd::trim(p.tail) == p.tail, "an untrimmed tail");
        check_words(doscmd::program_arguments(p.tail), " \t");
        return 0;
      case ParsedLine::Kind::Internal:
        break;
    }
    FUZZ_CHECK(within(p.args), "arguments outside the line");
    if (p.command != doscmd::Internal::If) {
      check_words(doscmd::words(p.args), " \t,;=");  // as the command's handler splits them
      return 0;
    }
    doscmd::IfCondition c = doscmd::parse_if(p.args);
    if (c.kind == doscmd::IfCondition::Kind::SyntaxError) return 0;
    FUZZ_CHECK(within(c.operand) && within(c.left) && within(c.right) && within(c.command),
               "condition parts outside the line");
    FUZZ_CHECK(!c.command.empty() && doscmd::trim(c.command) == c.command, "a condition's command not trimmed");
    FUZZ_CHECK(c.command.size() < line.size(), "a condition that leaves no shorter line");
    if (c.kind == doscmd::IfCondition::Kind::Exist) FUZZ_CHECK(!c.operand.empty(), "exist without a name");
    line = c.command;
  }
}
