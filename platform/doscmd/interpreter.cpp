// Command interpreter: the internal commands (one row each, see
// internal_commands.h) and the start of programs, on lines read by
// command_line.h. "copy" and "dir" have files of their own; the messages
// are DOS's own (dos_messages.h).
#include "interpreter.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "command_files.h"
#include "command_line.h"
#include "commands.h"
#include "common/console/console.h"
#include "common/dos/dir_index.h"
#include "common/dos/dos_device.h"
#include "common/dos/dospath.h"
#include "common/dos/file_share.h"
#include "common/screen/sauce.h"
#include "dos_messages.h"
#include "internal_commands.h"
#include "common/console/line_input.h"
#include "path_gate.h"
#include "common/console/process.h"
#include "type_output.h"

namespace doscmd {

void say(std::string_view text) { console::write(text); }
void say_line(std::string_view text) { console::write(text); console::write("\r\n"); }

std::string without_end_dot(std::string name) {
  if (name.size() > 1 && name.back() == '.' && dos::valid_short_name(name)) name.pop_back();
  return name;
}

namespace {

// --- Internal commands -------------------------------------------------

// Set by "cls": the next prompt stands on the first row, without the blank
// line that comes before it otherwise.
bool g_screen_cleared = false;

Outcome cmd_cls(std::string_view) {
  console::clear();
  g_screen_cleared = true;
  return Outcome::Continue;
}

Outcome cmd_cd(std::string_view args) {
  args = trim(args);
  if (args.empty() || (args.size() == 2 && args[1] == ':')) {
    dos::Location cur = dos::current();
    char drive = args.empty() ? cur.drive : static_cast<char>(std::toupper(static_cast<unsigned char>(args[0])));
    if (!args.empty() && dos::drive_root(drive).empty()) { say_line(msg::kInvalidDrive); return Outcome::Continue; }
    auto r = dos::resolve(std::string(1, drive) + ":");
    say(std::string(1, drive) + ":");
    say_line(r ? r->dir : "\\");
    return Outcome::Continue;
  }
  if (words(args).size() > 1) { say_line(msg::kInvalidDirectory); return Outcome::Continue; }
  dos::Error err;
  auto r = dos::resolve(args, &err);
  if (!r) { say_line(err == dos::Error::InvalidDrive ? msg::kInvalidDrive : msg::kInvalidDirectory); return Outcome::Continue; }
  std::string host = dos::to_host(r->drive, r->dir);
  if (host.empty() || !dos::is_dir(host) || r->dir.size() >= 128) { say_line(msg::kInvalidDirectory); return Outcome::Continue; }
  dos::Location cur = dos::current();
  std::string shown = dos::upper(r->dir);
  if (r->drive == cur.drive) dos::set_current({r->drive, shown});
  else dos::set_drive_dir(r->drive, shown);
  return Outcome::Continue;
}

Outcome cmd_md(std::string_view args) {
  auto w = words(args);
  if (w.size() != 1) { say_line(msg::kRequiredParameter); return Outcome::Continue; }
  Target t;
  // A device name is no directory name ("md con"), as on DOS.
  bool split = split_target(w[0], t);
  t.name = without_end_dot(t.name);
  if (!split || t.name.empty() || !dos::valid_short_name(t.name) ||
      dos::device_of(t.name) != dos::Device::None ||
      !dos::find_entry(t.host_dir, t.name).empty() || mkdir(dos::join(t.host_dir, t.name).c_str(), 0755) != 0)
    say_line(msg::kUnableToCreateDirectory);
  return Outcome::Continue;
}

Outcome cmd_rd(std::string_view args) {
  auto w = words(args);
  if (w.size() != 1) { say_line(msg::kRequiredParameter); return Outcome::Continue; }
  auto r = dos::resolve(w[0]);
  // The current directory of its drive stays (DOS's own refusal): removed,
  // it would leave the drive in no directory.
  auto here = r ? dos::resolve(std::string(1, r->drive) + ":") : std::nullopt;
  if (r && here && r->dir != "\\" && dos::upper(r->dir) == dos::upper(here->dir)) {
    say_line(std::string(msg::kCurrentDirectory) + std::string(1, r->drive) + ":" + dos::upper(r->dir));
    return Outcome::Continue;
  }
  std::string host = r ? dos::to_host(r->drive, r->dir) : std::string();
  if (host.empty() || !dos::is_dir(host) || rmdir(host.c_str()) != 0)
    say_line(msg::kNotEmpty);
  return Outcome::Continue;
}

Outcome cmd_ren(std::string_view args) {
  auto w = words(args);
  if (w.size() != 2) { say_line(w.size() < 2 ? msg::kRequiredParameter : msg::kInvalidParameterCount); return Outcome::Continue; }
  const std::string& pattern = w[1];
  if (pattern.find_first_of("\\/:") != std::string::npos) { say_line(msg::kInvalidParameter); return Outcome::Continue; }
  Target src;
  if (!split_target(w[0], src)) { say_line(msg::kDuplicateOrNotFound); return Outcome::Continue; }
  // The directory is read once; the index follows the renames.
  dos::DirectoryIndex dir(src.host_dir);
  auto sources = matching_files(dir, src.name);
  if (sources.empty()) { say_line(msg::kDuplicateOrNotFound); return Outcome::Continue; }
  bool failed = false, denied = false;
  for (const auto& s : sources) {
    std::string target = dos::apply_rename_pattern(s, pattern);
    if (!dos::valid_short_name(target) && !(target == s)) {
      if (!has_wildcards(pattern) && !dos::valid_short_name(pattern)) { say_line(msg::kInvalidFilename); return Outcome::Continue; }
      failed = true;
      continue;
    }
    // A device's name is there in every directory: no file takes it.
    if (dos::device_of(target) != dos::Device::None) { failed = true; continue; }
    std::string existing = dir.find(target);
    // A name that only changes case is the same DOS name: nothing to do.
    if (!existing.empty() && existing != s) { failed = true; continue; }
    if (!existing.empty()) continue;
    // A file another program holds in use keeps its name (DOS's sharing).
    if (dos::held_in_use(dos::join(src.host_dir, s))) { denied = true; continue; }
    std::string host_target = in_case_of(s, target);
    if (rename_no_replace(dir.fd(), s, host_target)) {
      dir.removed(s);
      dir.added(host_target, DT_REG);
    } else {
      failed = true;
      // A directory that may not be written (read-only, no permission) is no duplicate name.
      if (errno == EACCES || errno == EPERM || errno == EROFS) denied = true;
    }
  }
  if (denied) say_line(msg::kAccessDenied);
  else if (failed) say_line(msg::kDuplicateOrNotFound);
  return Outcome::Continue;
}

// A SAUCE record at the end of an ANSI picture may declare iCE colours
// and 9-pixel letters.
sauce::Flags read_sauce_flags(int fd) {
  struct stat st;
  unsigned char record[sauce::kSize];
  if (fstat(fd, &st) != 0 || st.st_size < static_cast<off_t>(sizeof record) ||
      pread(fd, record, sizeof record, st.st_size - static_cast<off_t>(sizeof record)) != static_cast<ssize_t>(sizeof record))
    return {};
  return sauce::read_flags(record);
}

Outcome cmd_type(std::string_view args) {
  auto w = words(args);
  if (w.empty()) { say_line(msg::kRequiredParameter); return Outcome::Continue; }
  if (w.size() > 1) { say_line(msg::kTooManyParameters); return Outcome::Continue; }
  if (has_wildcards(w[0])) { say_line(msg::kInvalidFilename); return Outcome::Continue; }
  if (dos::device_of(w[0]) == dos::Device::Nul) return Outcome::Continue;  // the null device reads empty
  std::string host = dos::host_path(w[0]);
  int fd = host.empty() || !dos::is_file(host) ? -1 : ::open(host.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    // A file that is there but may not be read is not "not found".
    say_line(!host.empty() && dos::is_file(host) && (errno == EACCES || errno == EPERM) ? msg::kAccessDenied : msg::kFileNotFound);
    return Outcome::Continue;
  }
  // The break key at the prompt ends "type" in the middle of a write.
  struct Closer {
    int fd;
    ~Closer() { ::close(fd); }
  } closer{fd};
  const sauce::Flags declared = read_sauce_flags(fd);
  if (declared.ice) console::set_ice_colours(true);
  if (declared.nine_dots) console::set_letter_spacing(9);
  // What the picture declared lasts through its own ESC[2J.
  struct Holder {
    bool on;
    ~Holder() { if (on) console::hold_picture_look(false); }
  } holder{declared.ice || declared.nine_dots};
  if (holder.on) console::hold_picture_look(true);
  // At PACK_BAUD the bytes arrive as over a modem; unset (or bad), at once.
  TypeOutput out(baud_rate::from_environment());
  char buf[16384];
  bool done = false;
  while (!done) {
    ssize_t n = ::read(fd, buf, sizeof buf);
    if (n <= 0) break;
    // Byte 26 ends a DOS text file: what follows (a SAUCE record) is not shown.
    void* eof = std::memchr(buf, 26, static_cast<size_t>(n));
    if (eof) { n = static_cast<char*>(eof) - buf; done = true; }
    out.write(std::string_view(buf, static_cast<size_t>(n)));
  }
  out.finish();
  return Outcome::Continue;
}

// Whether a pattern, read into DOS's eleven places of a name, is all '?'
// ("*.*", "????????.???", "*.???"): it matches every file, and del asks first.
bool matches_every_name(std::string_view pattern) {
  auto all_any = [](std::string_view part, std::size_t places) {
    std::size_t n = 0;
    for (char c : part) {
      if (c == '*') return true;
      if (c != '?') return false;
      ++n;
    }
    return n >= places;
  };
  auto dot = pattern.rfind('.');
  if (dot == std::string_view::npos) return false;
  return all_any(pattern.substr(0, dot), 8) && all_any(pattern.substr(dot + 1), 3);
}

Outcome cmd_del(std::string_view args) {
  auto w = words(args);
  if (w.size() != 1) { say_line(w.empty() ? msg::kRequiredParameter : msg::kTooManyParameters); return Outcome::Continue; }
  Target t;
  if (!split_target(w[0], t)) { say_line(msg::kInvalidDrive); return Outcome::Continue; }
  std::string pattern = t.name;
  // A directory ("del sub", "del ..", "del \") means all its files. It is
  // found as cd finds it: ".." is the parent of the path as written.
  if (!has_wildcards(pattern)) {
    std::string as_dir = dos::host_path(w[0]);
    if (!as_dir.empty() && dos::is_dir(as_dir)) { t.host_dir = as_dir; pattern = "*.*"; }
  }
  if (pattern.empty()) pattern = "*.*";
  if (pattern == "*" || matches_every_name(pattern)) {
    // The answer is a typed line, as DOS reads it: "y" and Enter. Any
    // other answer asks again.
    say_line(msg::kAllFilesDeleted);
    char answer = 0;
    while (answer != 'Y' && answer != 'N') {
      say(msg::kAreYouSure);
      auto line = line_input::read_line();
      std::string_view typed = trim(line.view());
      answer = typed.empty() ? 0 : static_cast<char>(std::toupper(static_cast<unsigned char>(typed[0])));
    }
    if (answer == 'N') return Outcome::Continue;
  }
  dos::DirectoryIndex dir(t.host_dir);
  // In the directory's order: the file system finds each entry where the
  // one before it was.
  auto files = matching_files(dir, pattern, FileOrder::AsInDirectory);
  if (files.empty()) { say_line(msg::kFileNotFound); return Outcome::Continue; }
  // A file another program holds in use stays, as under DOS's sharing.
  dos::HeldFiles held(t.host_dir);
  for (const auto& f : files)
    if (held.held(f) || unlinkat(dir.fd(), f.c_str(), 0) != 0) say_line(msg::kAccessDenied);
  return Outcome::Continue;
}

Outcome cmd_pause(std::string_view) {
  say(msg::kPressAnyKey);
  int k = console::read_key();
  if (k == 0) console::read_key();
  say("\r\n");
  return Outcome::Continue;
}

Outcome cmd_exit(std::string_view) { return Outcome::Exit; }

// "echo off": the prompt is no longer shown (until "echo on").
bool g_echo_on = true;

Outcome cmd_echo(std::string_view args) {
  // "echo" alone tells the state, "echo on" and "echo off" set it, as on
  // DOS; "echo." writes an empty line.
  std::string_view word = trim(args);
  if (word.empty()) { say_line(g_echo_on ? "ECHO is on" : "ECHO is off"); return Outcome::Continue; }
  if (dos::same_name(word, "on") || dos::same_name(word, "off")) { g_echo_on = dos::same_name(word, "on"); return Outcome::Continue; }
  if (!args.empty() && (args[0] == '.' || args[0] == ' ')) args.remove_prefix(1);
  say_line(args);
  return Outcome::Continue;
}

// "rem": a remark, which does nothing (whatever it says: "rem del *.*").
Outcome cmd_rem(std::string_view) { return Outcome::Continue; }

Outcome cmd_ver(std::string_view) {
  say_line("\r\nDOS command interpreter of the pack, version 1.0");
  return Outcome::Continue;
}

// The exit status of the last program the interpreter ran, as DOS kept
// it for "if errorlevel": a byte, 255 after the break key.
int g_error_level = 0;

Outcome run_program(const ParsedLine& p) {
  std::string program = dos::find_program(p.program);
  if (program.empty()) { say_line(msg::kBadCommand); return Outcome::Continue; }
  if (!host_path_stays_inside(program)) { say_line(msg::kAccessDenied); return Outcome::Continue; }
  int status = process::run(program, program_arguments(p.tail), dos::current_host_dir());
  if (status < 0) say_line(msg::kBadCommand);
  else g_error_level = status > 255 ? 255 : status;
  // The program may have changed the current directory; follow it.
  dos::follow_current_dir();
  return Outcome::Continue;
}

// Whether the condition of an "if" holds (before "not").
bool condition_holds(const IfCondition& c) {
  switch (c.kind) {
    case IfCondition::Kind::Exist: {
      Target t;
      // A device is there in every directory that is: "if exist DIR\NUL"
      // asks whether DIR is a directory.
      if (dos::device_of(c.operand) != dos::Device::None)
        return split_target(c.operand, t) && dos::is_dir(t.host_dir);
      // Only files exist to "if exist", as on DOS: a directory is asked
      // for by its NUL.
      return split_target(c.operand, t) && !t.name.empty() && !matching_files(t.host_dir, t.name).empty();
    }
    case IfCondition::Kind::ErrorLevel:
      // Holds when the last program's status is at least the level.
      return g_error_level >= std::atoi(std::string(c.operand).c_str());
    case IfCondition::Kind::Equal: return c.left == c.right;
    case IfCondition::Kind::SyntaxError: break;
  }
  return false;
}

// The internal commands: names and handlers.
constexpr InternalCommand kInternalCommands[] = {
    {Internal::Cls, {"cls"}, cmd_cls},
    {Internal::Cd, {"cd", "chdir"}, cmd_cd},
    {Internal::Md, {"md", "mkdir"}, cmd_md},
    {Internal::Rd, {"rd", "rmdir"}, cmd_rd},
    {Internal::Ren, {"ren", "rename"}, cmd_ren},
    {Internal::Type, {"type"}, cmd_type},
    {Internal::Del, {"del", "erase"}, cmd_del},
    {Internal::Copy, {"copy"}, cmd_copy},
    {Internal::Pause, {"pause"}, cmd_pause},
    {Internal::Exit, {"exit"}, cmd_exit},
    {Internal::Echo, {"echo"}, cmd_echo},
    {Internal::Ver, {"ver"}, cmd_ver},
    {Internal::Dir, {"dir"}, cmd_dir},
    {Internal::Rem, {"rem"}, cmd_rem},
    {Internal::If, {"if"}, nullptr},
};

// Each command has one row.
constexpr bool one_row_each() {
  for (int c = 0; c < kInternalCount; ++c) {
    int rows = 0;
    for (const InternalCommand& row : kInternalCommands) rows += static_cast<int>(row.command) == c;
    if (rows != 1) return false;
  }
  return std::size(kInternalCommands) == kInternalCount;
}
static_assert(one_row_each());

}  // namespace

std::span<const InternalCommand> internal_commands() { return kInternalCommands; }

const InternalCommand& internal_command(Internal command) {
  for (const InternalCommand& row : kInternalCommands)
    if (row.command == command) return row;
  std::abort();  // no command is without its row (see one_row_each)
}

Outcome run_line(std::string_view line) {
  // "if" runs its command as a line of its own: the loop takes it as the
  // next line, so a chain of conditions costs no stack.
  for (;;) {
    ParsedLine p = parse_line(line);
    switch (p.kind) {
      case ParsedLine::Kind::Empty: return Outcome::Continue;
      case ParsedLine::Kind::DriveChange: {
        std::string root = dos::drive_root(p.drive);
        if (root.empty() || !dos::is_dir(root)) { say_line(msg::kInvalidDrive); return Outcome::Continue; }
        auto r = dos::resolve(std::string(1, p.drive) + ":");
        dos::set_current({p.drive, r ? r->dir : "\\"});
        return Outcome::Continue;
      }
      case ParsedLine::Kind::Program: return run_program(p);
      case ParsedLine::Kind::Internal: break;
    }
    if (!internal_paths_stay_inside(p.command, p.args)) { say_line(msg::kAccessDenied); return Outcome::Continue; }
    if (p.command != Internal::If) return internal_command(p.command).run(p.args);
    IfCondition c = parse_if(p.args);
    if (c.kind == IfCondition::Kind::SyntaxError) { say_line(msg::kSyntaxError); return Outcome::Continue; }
    if (condition_holds(c) == c.negate) return Outcome::Continue;
    line = c.command;
  }
}

namespace {

// The break key at the prompt ends the command that runs, not the
// interpreter: the command unwinds to the prompt loop.
struct CommandBroken {};
[[noreturn]] void end_command() { throw CommandBroken{}; }

}  // namespace

void run_prompt() {
  console::set_break_handler(end_command);
  for (;;) {
    console::set_break_watch(true);
    try {
      dos::Location cur = dos::current();
      // A blank line before the prompt, except after "cls": then the prompt
      // stands on the first row.
      if (g_echo_on) {
        if (!g_screen_cleared) console::write("\r\n");
        console::write(std::string(1, cur.drive) + ":" + cur.dir + ">");
      }
      g_screen_cleared = false;
      auto line = line_input::read_line();
      if (run_line(line.view()) == Outcome::Exit) break;
    } catch (const CommandBroken&) {
      // "^C" is on the screen; the next prompt follows.
    }
    dos::follow_current_dir();
  }
  console::set_break_handler(nullptr);
}

}  // namespace doscmd
