// DOS paths on the host: drive letters map to host directories through
// DOS_DRIVE_<letter> (C: defaults to the root of the file system when no
// drive is set), backslashes separate, ".." is the parent and names match
// without regard to case. The current drive and the current directory of
// each drive live in the console segment, so they are shared along the
// chain of programs.
#pragma once
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace dos {

// Host directory of a drive letter ('A'..'Z'), or empty when unmapped.
std::string drive_root(char drive);

struct Location {
  char drive = 'C';
  std::string dir;  // "\" or "\DRAVPACK\DRAVSI": absolute, no trailing backslash except the root
};

Location current();
void set_current(const Location& where);
// Host path of the current directory.
std::string current_host_dir();
// This process's working directory follows the DOS current directory of
// the run (which a child may have changed). False when that directory is
// gone or cannot be entered: the process stays where it was.
bool follow_current_dir();
// Makes the DOS current directory the one the host's cwd is in (when it is
// inside a mapped drive); used when no pack program ran before.
void adopt_host_cwd();

enum class Error { None, InvalidDrive, PathNotFound, OutsideDrives };

// A DOS path (absolute or relative, with or without drive) as a location:
// the drive and the absolute DOS directory it names, without looking at
// the disk (".." above the root stays at the root). A path holding a
// NUL byte names nothing (PathNotFound).
struct Resolved {
  char drive = 'C';
  std::string dir;          // absolute DOS path of the whole thing
};
std::optional<Resolved> resolve(std::string_view path, Error* error = nullptr);

// Host path for a DOS absolute path on a drive, matching each existing
// component without regard to case; components that do not exist keep
// the case given. Returns empty when the drive is unmapped.
std::string to_host(char drive, std::string_view dos_dir);
// The same for any DOS path relative to the current location.
std::string host_path(std::string_view path, Error* error = nullptr);

// Sets the current directory of a drive without making it current (as
// "cd D:\X" does).
void set_drive_dir(char drive, std::string_view dos_dir);

// A program named the DOS way ("gifs", "drav.exe", "..\intromod"): a name
// without extension tries NAME.COM, NAME.EXE, then NAME; a name with a path
// is looked for there, one without in the current directory and then on
// DOS_PATH (DOS directories separated by ';') and, for the pack's own
// programs (dravpack, gifs, drav, dravstall, doscmd, the six outside
// programs and termcheck), on the host's PATH and then in the folder of
// the interpreter (COMSPEC). Gives the host path, or empty when there is
// none.
std::string find_program(std::string_view name);

// Finds a name in a host directory without regard to case; empty if none.
std::string find_entry(const std::string& host_dir, std::string_view name);

// 8.3 names and wildcards.
bool valid_short_name(std::string_view name);
bool wildcard_match(std::string_view pattern, std::string_view name);  // case-insensitive, DOS rules
// DOS rename target: "*.dvk" applied to "song.exe" gives "song.dvk".
std::string apply_rename_pattern(std::string_view source, std::string_view pattern);

// Names are bytes of code page 437, on the host as in the command lines.
// A letter's capital as DOS makes it: ASCII's, and those of the accented
// small letters of code page 437 that have one ("\x81" u-umlaut gives
// "\x9A"); any other byte is its own.
char capital(char c);
// The other way: a capital's small letter ("\x9A" gives "\x81").
char small_letter(char c);
// Host directory names inside a drive shown the DOS way (upper case).
std::string upper(std::string_view s);
// Whether two names are the same letters, case aside (DOS's names are).
bool same_name(std::string_view a, std::string_view b);

}  // namespace dos
