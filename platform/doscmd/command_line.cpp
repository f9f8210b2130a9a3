// The reading of a command line (see command_line.h).
#include "command_line.h"

#include <cctype>

#include "internal_commands.h"

namespace doscmd {
namespace {

// Characters that end an internal command's name and start its arguments.
constexpr std::string_view kNameEnds = " \t.\\/;,=+";

bool is_letter(char c) { return std::isalpha(static_cast<unsigned char>(c)) != 0; }

bool same_word(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) return false;
  return true;
}

std::vector<std::string> split(std::string_view s, std::string_view separators) {
  std::vector<std::string> out;
  std::string cur;
  for (char c : s) {
    if (separators.find(c) != std::string_view::npos) {
      if (!cur.empty()) out.push_back(cur);
      cur.clear();
    } else {
      cur += c;
    }
  }
  if (!cur.empty()) out.push_back(cur);
  return out;
}

// The next blank-separated word of `rest`, which moves past it.
std::string_view next_word(std::string_view& rest) {
  rest = trim(rest);
  size_t end = rest.find_first_of(" \t");
  std::string_view word = rest.substr(0, end);
  rest = end == std::string_view::npos ? rest.substr(rest.size()) : rest.substr(end);
  return word;
}

}  // namespace

std::string_view trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r' || s.back() == '\n')) s.remove_suffix(1);
  return s;
}

std::vector<std::string> words(std::string_view s) { return split(s, std::string_view(" \t,;=", 5)); }

std::vector<std::string> program_arguments(std::string_view tail) { return split(tail, std::string_view(" \t", 2)); }

bool find_internal(std::string_view name, Internal& command) {
  for (const InternalCommand& row : internal_commands())
    for (std::string_view n : row.names)
      if (!n.empty() && same_word(name, n)) {
        command = row.command;
        return true;
      }
  return false;
}

ParsedLine parse_line(std::string_view line) {
  ParsedLine p;
  line = trim(line);
  if (!line.empty() && line[0] == '@') line = trim(line.substr(1));
  if (line.empty()) return p;
  if (line.size() == 2 && line[1] == ':' && is_letter(line[0])) {
    p.kind = ParsedLine::Kind::DriveChange;
    p.drive = static_cast<char>(std::toupper(static_cast<unsigned char>(line[0])));
    return p;
  }
  size_t n = 0;
  while (n < line.size() && is_letter(line[n])) ++n;
  if (n > 0 && (n == line.size() || kNameEnds.find(line[n]) != std::string_view::npos) &&
      find_internal(line.substr(0, n), p.command)) {
    p.kind = ParsedLine::Kind::Internal;
    p.args = line.substr(n);
    if (!p.args.empty() && (p.args[0] == ' ' || p.args[0] == '\t')) p.args = trim(p.args);
    return p;
  }
  // Programs take the whole tail; the first blank-separated word names them.
  p.kind = ParsedLine::Kind::Program;
  size_t end = line.find_first_of(" \t");
  p.program = line.substr(0, end);
  p.tail = end == std::string_view::npos ? line.substr(line.size()) : trim(line.substr(end));
  return p;
}

IfCondition parse_if(std::string_view args) {
  IfCondition c;
  std::string_view rest = args;
  std::string_view first = next_word(rest);
  if (same_word(first, "not")) {
    c.negate = true;
    first = next_word(rest);
  }
  if (same_word(first, "exist")) {
    c.operand = next_word(rest);
    if (c.operand.empty()) return IfCondition{};
    c.kind = IfCondition::Kind::Exist;
  } else if (same_word(first, "errorlevel")) {
    c.operand = next_word(rest);
    c.kind = IfCondition::Kind::ErrorLevel;
  } else {
    size_t eq = first.find("==");
    if (eq == std::string_view::npos) return IfCondition{};
    c.left = first.substr(0, eq);
    c.right = first.substr(eq + 2);
    c.kind = IfCondition::Kind::Equal;
  }
  c.command = trim(rest);
  if (c.command.empty()) return IfCondition{};
  return c;
}

}  // namespace doscmd
