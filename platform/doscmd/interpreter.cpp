// Command interpreter: the internal commands (one row each, see
// internal_commands.h) and the start of programs, on lines read by command_line.h. Messages are DOS's own.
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
#include "common/console/console.h"
#include "common/dos/dir_index.h"
#include "common/dos/dos_device.h"
#include "common/dos/dospath.h"
#include "common/dos/file_share.h"
#include "file_copy.h"
#include "internal_commands.h"
#include "common/console/line_input.h"
#include "path_gate.h"
#include "common/console/process.h"
#include "device_copy.h"
#include "type_output.h"

namespace doscmd {
namespace {

void say(std::string_view text) { console::write(text); }
void say_line(std::string_view text) { console::write(text); console::write("\r\n"); }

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
    if (!args.empty() && dos::drive_root(drive).empty()) { say_line("Invalid drive specification"); return Outcome::Continue; }
    auto r = dos::resolve(std::string(1, drive) + ":");
    say(std::string(1, drive) + ":");
    say_line(r ? r->dir : "\\");
    return Outcome::Continue;
  }
  if (words(args).size() > 1) { say_line("Invalid directory"); return Outcome::Continue; }
  dos::Error err;
  auto r = dos::resolve(args, &err);
  if (!r) { say_line(err == dos::Error::InvalidDrive ? "Invalid drive specification" : "Invalid directory"); return Outcome::Continue; }
  std::string host = dos::to_host(r->drive, r->dir);
  if (host.empty() || !is_dir(host) || r->dir.size() >= 128) { say_line("Invalid directory"); return Outcome::Continue; }
  dos::Location cur = dos::current();
  std::string shown = dos::upper(r->dir);
  if (r->drive == cur.drive) dos::set_current({r->drive, shown});
  else dos::set_drive_dir(r->drive, shown);
  return Outcome::Continue;
}

// "b." is the DOS name "B": a new name loses the dot that ends it, so the
// host name is the one that later commands find by "b".
std::string without_end_dot(std::string name) {
  if (name.size() > 1 && name.back() == '.' && dos::valid_short_name(name)) name.pop_back();
  return name;
}

Outcome cmd_md(std::string_view args) {
  auto w = words(args);
  if (w.size() != 1) { say_line("Required parameter missing"); return Outcome::Continue; }
  Target t;
  // A device name is no directory name ("md con"), as on DOS.
  bool split = split_target(w[0], t);
  t.name = without_end_dot(t.name);
  if (!split || t.name.empty() || !dos::valid_short_name(t.name) ||
      dos::device_of(t.name) != dos::Device::None ||
      !dos::find_entry(t.host_dir, t.name).empty() || mkdir(join(t.host_dir, t.name).c_str(), 0755) != 0)
    say_line("Unable to create directory");
  return Outcome::Continue;
}

Outcome cmd_rd(std::string_view args) {
  auto w = words(args);
  if (w.size() != 1) { say_line("Required parameter missing"); return Outcome::Continue; }
  auto r = dos::resolve(w[0]);
  // The current directory of its drive stays (DOS's own refusal): removed,
  // it would leave the drive in no directory.
  auto here = r ? dos::resolve(std::string(1, r->drive) + ":") : std::nullopt;
  if (r && here && r->dir != "\\" && dos::upper(r->dir) == dos::upper(here->dir)) {
    say_line("Attempt to remove current directory - " + std::string(1, r->drive) + ":" + dos::upper(r->dir));
    return Outcome::Continue;
  }
  std::string host = r ? dos::to_host(r->drive, r->dir) : std::string();
  if (host.empty() || !is_dir(host) || rmdir(host.c_str()) != 0)
    say_line("Invalid path, not directory,\r\nor directory not empty");
  return Outcome::Continue;
}

Outcome cmd_ren(std::string_view args) {
  auto w = words(args);
  if (w.size() != 2) { say_line(w.size() < 2 ? "Required parameter missing" : "Invalid number of parameters"); return Outcome::Continue; }
  const std::string& pattern = w[1];
  if (pattern.find_first_of("\\/:") != std::string::npos) { say_line("Invalid parameter"); return Outcome::Continue; }
  Target src;
  if (!split_target(w[0], src)) { say_line("Duplicate file name or file not found"); return Outcome::Continue; }
  // The directory is read once; the index follows the renames.
  dos::DirectoryIndex dir(src.host_dir);
  auto sources = matching_files(dir, src.name);
  if (sources.empty()) { say_line("Duplicate file name or file not found"); return Outcome::Continue; }
  bool failed = false, denied = false;
  for (const auto& s : sources) {
    std::string target = dos::apply_rename_pattern(s, pattern);
    if (!dos::valid_short_name(target) && !(target == s)) {
      if (!has_wildcards(pattern) && !dos::valid_short_name(pattern)) { say_line("Invalid filename or file not found"); return Outcome::Continue; }
      failed = true;
      continue;
    }
    // A device's name is there in every directory: no file takes it.
    if (dos::device_of(target) != dos::Device::None) { failed = true; continue; }
    std::string existing = dir.find(target);
    // A name that only changes case is the same DOS name: nothing to do.
    if (!existing.empty() && existing != s) { failed = true; continue; }
    if (!existing.empty()) continue;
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
  if (denied) say_line("Access denied");
  else if (failed) say_line("Duplicate file name or file not found");
  return Outcome::Continue;
}

// A SAUCE record at the end of an ANSI picture may declare iCE colours
// (the blink bit then means a bright background) and 9-pixel letter
// spacing (the flags' bits 1-2 set to 2).
struct SauceFlags {
  bool ice = false;
  bool nine_dots = false;
};

SauceFlags read_sauce_flags(int fd) {
  SauceFlags f;
  struct stat st;
  if (fstat(fd, &st) != 0 || st.st_size < 128) return f;
  unsigned char sauce[128];
  if (pread(fd, sauce, sizeof sauce, st.st_size - 128) != 128) return f;
  if (std::memcmp(sauce, "SAUCE00", 7) != 0) return f;
  bool character_ansi = sauce[94] == 1 && (sauce[95] == 1 || sauce[95] == 2);
  if (!character_ansi) return f;
  f.ice = sauce[105] & 1;
  f.nine_dots = (sauce[105] >> 1 & 3) == 2;
  return f;
}

Outcome cmd_type(std::string_view args) {
  auto w = words(args);
  if (w.empty()) { say_line("Required parameter missing"); return Outcome::Continue; }
  if (w.size() > 1) { say_line("Too many parameters"); return Outcome::Continue; }
  if (has_wildcards(w[0])) { say_line("Invalid filename or file not found"); return Outcome::Continue; }
  if (dos::device_of(w[0]) == dos::Device::Nul) return Outcome::Continue;  // the null device reads empty
  std::string host = dos::host_path(w[0]);
  int fd = host.empty() || !is_file(host) ? -1 : ::open(host.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    // A file that is there but may not be read is not "not found".
    say_line(!host.empty() && is_file(host) && (errno == EACCES || errno == EPERM) ? "Access denied" : "File not found");
    return Outcome::Continue;
  }
  // The break key at the prompt ends "type" in the middle of a write.
  struct Closer {
    int fd;
    ~Closer() { ::close(fd); }
  } closer{fd};
  const SauceFlags sauce = read_sauce_flags(fd);
  if (sauce.ice) console::set_ice_colours(true);
  if (sauce.nine_dots) console::set_letter_spacing(9);
  // What the picture declared lasts through its own ESC[2J.
  struct Holder {
    bool on;
    ~Holder() { if (on) console::hold_picture_look(false); }
  } holder{sauce.ice || sauce.nine_dots};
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
  if (w.size() != 1) { say_line(w.empty() ? "Required parameter missing" : "Too many parameters"); return Outcome::Continue; }
  Target t;
  if (!split_target(w[0], t)) { say_line("Invalid drive specification"); return Outcome::Continue; }
  std::string pattern = t.name;
  // A directory ("del sub", "del ..", "del \") means all its files. It is
  // found as cd finds it: ".." is the parent of the path as written.
  if (!has_wildcards(pattern)) {
    std::string as_dir = dos::host_path(w[0]);
    if (!as_dir.empty() && is_dir(as_dir)) { t.host_dir = as_dir; pattern = "*.*"; }
  }
  if (pattern.empty()) pattern = "*.*";
  if (pattern == "*" || matches_every_name(pattern)) {
    // The answer is a typed line, as DOS reads it: "y" and Enter. Any
    // other answer asks again.
    say_line("All files in directory will be deleted!");
    char answer = 0;
    while (answer != 'Y' && answer != 'N') {
      say("Are you sure (Y/N)?");
      auto line = line_input::read_line();
      std::string_view typed = trim(line.view());
      answer = typed.empty() ? 0 : static_cast<char>(std::toupper(static_cast<unsigned char>(typed[0])));
    }
    if (answer == 'N') return Outcome::Continue;
  }
  auto files = matching_files(t.host_dir, pattern);
  if (files.empty()) { say_line("File not found"); return Outcome::Continue; }
  for (const auto& f : files) {
    // A file another program holds in use stays, as under DOS's sharing.
    std::string path = join(t.host_dir, f);
    if (dos::held_in_use(path) || unlink(path.c_str()) != 0) say_line("Access denied");
  }
  return Outcome::Continue;
}

void say_copied(int copied) {
  char msg[64];
  std::snprintf(msg, sizeof msg, "        %d file(s) copied", copied);
  say_line(msg);
}

// What a device that is not there says to a write, as DOS's critical
// error did ("Write fault error writing device PRN").
void say_no_device(std::string_view target) { say_line("Write fault error writing device " + device_name(target)); }

// One file of a copy onto a device (the target names it): NUL reads the
// file to its end, CON shows it whole, and a device without hardware here
// takes nothing. False when the device is not there: the copy stops.
bool copy_one_to_device(dos::Device device, std::string_view target, const dos::DirectoryIndex& dir,
                        const std::string& f, TypeOutput& out, bool text, int& copied) {
  if (!entry_stays_inside(dir.host_dir(), f)) { say_line("Access denied"); return true; }
  DeviceCopy result = copy_file_to_device(device, dir.fd(), f, out, text);
  out.finish();  // the screen as the file left it, shown
  switch (result) {
    case DeviceCopy::Copied: ++copied; break;
    case DeviceCopy::CannotRead: say_line("Access denied"); break;
    case DeviceCopy::ReadFailed: say_line("File cannot be copied"); break;
    case DeviceCopy::NoDevice: say_no_device(target); return false;
  }
  return true;
}

// "copy X NUL", "copy X CON", "copy X PRN": the target is the device,
// never a file of its name. SHOW_NAME names each file (those a wildcard found).
template <typename ShowName>
Outcome copy_to_device(dos::Device device, std::string_view target, const dos::DirectoryIndex& dir,
                       const std::vector<std::string>& files, bool text, ShowName show_name) {
  TypeOutput out(baud_rate::from_environment());
  int copied = 0;
  for (const auto& f : files) {
    show_name(f);
    if (!copy_one_to_device(device, target, dir, f, out, text, copied)) break;
  }
  say_copied(copied);
  return Outcome::Continue;
}

Outcome cmd_copy(std::string_view args) {
  // Switches stand anywhere and hold for the whole copy: /A text mode, /B
  // binary (the last given counts). /V and /Y (/-Y) change nothing here,
  // where every write is checked and no copy asks before it replaces.
  enum class Mode { Default, Text, Binary } mode = Mode::Default;
  std::vector<std::string> w;
  for (auto& word : words(args)) {
    if (word.size() < 2 || word[0] != '/') { w.push_back(word); continue; }
    std::string sw = dos::upper(word);
    if (sw == "/A") mode = Mode::Text;
    else if (sw == "/B") mode = Mode::Binary;
    else if (sw != "/V" && sw != "/Y" && sw != "/-Y") { say_line("Invalid switch - " + sw); return Outcome::Continue; }
  }
  if (w.empty()) { say_line("Required parameter missing"); return Outcome::Continue; }
  if (w.size() > 2) { say_line("Too many parameters"); return Outcome::Continue; }
  Target src;
  // The name of a directory copies every file in it ("copy \ZIP \P").
  std::string typed_dir;  // the source's directory as typed, for the names shown
  if (std::string host = dos::host_path(w[0]); !host.empty() && is_dir(host)) {
    src = {host, "*.*"};
    typed_dir = w[0];
    if (typed_dir.back() != '\\' && typed_dir.back() != '/' && typed_dir.back() != ':') typed_dir += '\\';
  } else if (split_target(w[0], src)) {
    typed_dir = w[0].substr(0, w[0].size() - src.name.size());
  } else {
    say_line("Invalid drive specification");
    return Outcome::Continue;
  }
  // Each directory is read once.
  dos::DirectoryIndex from_dir(src.host_dir);
  auto files = matching_files(from_dir, src.name);
  if (files.empty()) { say_line("File not found"); say_line("        0 file(s) copied"); return Outcome::Continue; }
  // Files a wildcard found are named as they go, as DOS named them.
  const bool name_each = has_wildcards(src.name);
  auto show_name = [&](const std::string& f) { if (name_each) say_line(dos::upper(typed_dir + f)); };
  if (w.size() == 2 && dos::device_of(w[1]) != dos::Device::None)
    return copy_to_device(dos::device_of(w[1]), w[1], from_dir, files, mode == Mode::Text, show_name);
  std::string dest_dir = dos::current_host_dir();
  std::string dest_name;
  if (w.size() == 2) {
    std::string host = dos::host_path(w[1]);
    if (!host.empty() && is_dir(host)) {
      dest_dir = host;
    } else {
      Target t;
      if (!split_target(w[1], t) || !is_dir(t.host_dir)) { say_line("Invalid directory"); say_line("        0 file(s) copied"); return Outcome::Continue; }
      dest_dir = t.host_dir;
      dest_name = has_wildcards(t.name) ? t.name : without_end_dot(t.name);
    }
  }
  dos::DirectoryIndex to_dir(dest_dir);
  if (!from_dir.ok() || !to_dir.ok()) { say_line("Invalid directory"); say_line("        0 file(s) copied"); return Outcome::Continue; }
  int copied = 0;
  // Several files onto one name are joined into it ("copy *.txt all.txt"),
  // never copied over each other in turn.
  if (files.size() > 1 && !dest_name.empty() && !has_wildcards(dest_name) && dos::device_of(dest_name) == dos::Device::None) {
    if (!dos::valid_short_name(dest_name)) { say_line("Invalid filename or file not found"); say_copied(0); return Outcome::Continue; }
    std::string existing = to_dir.find(dest_name);
    std::string to = existing.empty() ? dest_name : existing;
    bool inside = existing.empty() || entry_stays_inside(dest_dir, to);
    for (const auto& f : files) inside = inside && entry_stays_inside(src.host_dir, f);
    if (!inside) { say_line("Access denied"); say_copied(0); return Outcome::Continue; }
    for (const auto& f : files) show_name(f);
    switch (concatenate_at(from_dir.fd(), files, to_dir.fd(), to, mode != Mode::Binary)) {
      case CopyResult::Copied: copied = 1; break;
      case CopyResult::SameFile: break;
      case CopyResult::CannotRead: say_line("Access denied"); break;
      case CopyResult::CannotWrite: say_line("Insufficient disk space or file cannot be written"); break;
    }
    say_copied(copied);
    return Outcome::Continue;
  }
  TypeOutput console_out(baud_rate::from_environment());
  for (const auto& f : files) {
    show_name(f);
    std::string name = dest_name.empty() ? f : has_wildcards(dest_name) ? dos::apply_rename_pattern(f, dest_name) : dest_name;
    if (!dos::valid_short_name(name) && name != f) { say_line("Invalid filename or file not found"); continue; }
    // A name that a pattern made (or a host file's own name) may be a
    // device's: the copy goes to the device, as DOS's would.
    if (dos::Device device = dos::device_of(name); device != dos::Device::None) {
      if (!copy_one_to_device(device, name, from_dir, f, console_out, mode == Mode::Text, copied)) break;
      continue;
    }
    std::string existing = to_dir.find(name);
    std::string to = existing.empty() ? name : existing;
    // A name that a wildcard found may be a link out of the drive.
    if (!entry_stays_inside(src.host_dir, f) || (!existing.empty() && !entry_stays_inside(dest_dir, to))) {
      say_line("Access denied");
      continue;
    }
    CopyResult result = mode == Mode::Text ? copy_text_at(from_dir.fd(), f, to_dir.fd(), to)
                                           : copy_file_at(from_dir.fd(), f, to_dir.fd(), to, !existing.empty());
    switch (result) {
      case CopyResult::Copied: ++copied; to_dir.added(to, DT_REG); break;
      // DOS's copy ends there: a wildcard copy onto itself says it once.
      case CopyResult::SameFile: say_line("File cannot be copied onto itself"); say_copied(copied); return Outcome::Continue;
      case CopyResult::CannotRead: say_line("Access denied"); break;
      case CopyResult::CannotWrite: say_line("Insufficient disk space or file cannot be written"); break;
    }
  }
  say_copied(copied);
  return Outcome::Continue;
}

Outcome cmd_pause(std::string_view) {
  say("Press any key to continue . . .");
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

Outcome cmd_ver(std::string_view) {
  say_line("\r\nDOS command interpreter of the pack, version 1.0");
  return Outcome::Continue;
}

// "1,234,567": sizes as DOS's dir shows them.
std::string grouped(unsigned long long n) {
  std::string digits = std::to_string(n), out;
  for (std::size_t i = 0; i < digits.size(); ++i) {
    if (i > 0 && (digits.size() - i) % 3 == 0) out += ',';
    out += digits[i];
  }
  return out;
}

// One entry in the columns of DOS's dir: name and extension, the size or
// <DIR>, the date and the time.
void dir_entry_line(const std::string& name, const struct stat& st) {
  std::string_view n = name, base = n, ext;
  auto dot = n.rfind('.');
  if (name != "." && name != ".." && dot != std::string_view::npos && dot > 0) {
    base = n.substr(0, dot);
    ext = n.substr(dot + 1);
  }
  struct tm t;
  localtime_r(&st.st_mtime, &t);
  char when[32];
  std::snprintf(when, sizeof when, "%02d-%02d-%02d  %2d:%02d%c", t.tm_mon + 1, t.tm_mday, t.tm_year % 100,
                (t.tm_hour + 11) % 12 + 1, t.tm_min, t.tm_hour < 12 ? 'a' : 'p');
  std::string b = dos::upper(base), e = dos::upper(ext);
  char line[200];
  if (S_ISDIR(st.st_mode))
    std::snprintf(line, sizeof line, "%-8s %-3s <DIR>         %s", b.c_str(), e.c_str(), when);
  else
    std::snprintf(line, sizeof line, "%-8s %-3s%14s %s", b.c_str(), e.c_str(),
                  grouped(static_cast<unsigned long long>(st.st_size)).c_str(), when);
  say_line(line);
}

Outcome cmd_dir(std::string_view args) {
  auto w = words(args);
  std::string pattern = "*.*";
  std::string host_dir;
  std::string shown;
  bool root = false;
  if (w.empty()) {
    host_dir = dos::current_host_dir();
    dos::Location cur = dos::current();
    shown = std::string(1, cur.drive) + ":" + cur.dir;
    root = cur.dir == "\\";
  } else {
    dos::Error err;
    auto r = dos::resolve(w[0], &err);
    if (!r) { say_line("Invalid drive specification"); return Outcome::Continue; }
    std::string host = dos::to_host(r->drive, r->dir);
    if (is_dir(host)) {
      host_dir = host;
      shown = std::string(1, r->drive) + ":" + dos::upper(r->dir);
      root = r->dir == "\\";
    } else {
      Target t;
      if (!split_target(w[0], t)) { say_line("File not found"); return Outcome::Continue; }
      host_dir = t.host_dir;
      pattern = t.name.find('.') == std::string::npos ? t.name + ".*" : t.name;
      auto parent = r->dir.substr(0, r->dir.find_last_of('\\'));
      shown = std::string(1, r->drive) + ":" + dos::upper(parent.empty() ? "\\" : parent);
      root = parent.empty();
    }
  }
  say_line("");
  say_line(" Volume in drive " + shown.substr(0, 1) + " has no label");
  struct statvfs fs;
  bool have_fs = statvfs(host_dir.c_str(), &fs) == 0;
  if (have_fs) {
    char serial[48];
    unsigned long id = fs.f_fsid & 0xFFFFFFFFul;
    std::snprintf(serial, sizeof serial, " Volume Serial Number is %04lX-%04lX", id >> 16, id & 0xFFFF);
    say_line(serial);
  }
  say_line(" Directory of " + shown);
  say_line("");
  DIR* d = opendir(host_dir.c_str());
  if (!d) { say_line("File not found"); return Outcome::Continue; }
  std::vector<std::string> names;
  while (struct dirent* e = readdir(d)) {
    std::string n = e->d_name;
    if (n == "." || n == "..") continue;
    if (dos::wildcard_match(pattern, n) || pattern == "*.*") names.push_back(n);
  }
  closedir(d);
  std::sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) { return dos::upper(a) < dos::upper(b); });
  // A subdirectory begins with its own entry and its parent's, as on DOS.
  if (!root && (pattern == "*.*" || pattern == "*")) names.insert(names.begin(), {".", ".."});
  int files = 0;
  unsigned long long bytes = 0;
  bool any = false;
  for (const auto& n : names) {
    struct stat st;
    if (stat(join(host_dir, n).c_str(), &st) != 0) continue;
    dir_entry_line(n, st);
    any = true;
    // Every entry shown counts, directories (and "." and "..") too, as in
    // DOS's total; only files add bytes.
    ++files;
    if (!S_ISDIR(st.st_mode)) bytes += static_cast<unsigned long long>(st.st_size);
  }
  if (!any) { say_line("File not found"); return Outcome::Continue; }
  char line[96];
  std::snprintf(line, sizeof line, "%9d file(s)%15s bytes", files, grouped(bytes).c_str());
  say_line(line);
  if (have_fs) {
    std::snprintf(line, sizeof line, "%32s bytes free",
                  grouped(static_cast<unsigned long long>(fs.f_bavail) * fs.f_frsize).c_str());
    say_line(line);
  }
  return Outcome::Continue;
}

Outcome run_program(const ParsedLine& p) {
  std::string program = dos::find_program(p.program);
  if (program.empty()) { say_line("Bad command or file name"); return Outcome::Continue; }
  if (!host_path_stays_inside(program)) { say_line("Access denied"); return Outcome::Continue; }
  int status = process::run(program, program_arguments(p.tail), dos::current_host_dir());
  if (status < 0) say_line("Bad command or file name");
  // The program may have changed the current directory; follow it.
  std::string here = dos::current_host_dir();
  if (!here.empty() && chdir(here.c_str()) != 0) {
  }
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
        return split_target(c.operand, t) && is_dir(t.host_dir);
      // Only files exist to "if exist", as on DOS: a directory is asked
      // for by its NUL.
      return split_target(c.operand, t) && !t.name.empty() && !matching_files(t.host_dir, t.name).empty();
    }
    case IfCondition::Kind::ErrorLevel:
      // No exit status is kept: the level is 0, which every level up to 0 reaches.
      return std::atoi(std::string(c.operand).c_str()) <= 0;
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
        if (root.empty() || !is_dir(root)) { say_line("Invalid drive specification"); return Outcome::Continue; }
        auto r = dos::resolve(std::string(1, p.drive) + ":");
        dos::set_current({p.drive, r ? r->dir : "\\"});
        return Outcome::Continue;
      }
      case ParsedLine::Kind::Program: return run_program(p);
      case ParsedLine::Kind::Internal: break;
    }
    if (!internal_paths_stay_inside(p.command, p.args)) { say_line("Access denied"); return Outcome::Continue; }
    if (p.command != Internal::If) return internal_command(p.command).run(p.args);
    IfCondition c = parse_if(p.args);
    if (c.kind == IfCondition::Kind::SyntaxError) { say_line("Syntax error"); return Outcome::Continue; }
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
    std::string here = dos::current_host_dir();
    if (!here.empty() && chdir(here.c_str()) != 0) {
    }
  }
  console::set_break_handler(nullptr);
}

}  // namespace doscmd
