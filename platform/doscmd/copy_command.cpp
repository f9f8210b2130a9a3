// "copy": files into a directory, onto a new name, joined into one, or onto
// a device. Every copy that finds its source's drive ends with DOS's count
// ("        1 file(s) copied"), said in one place.
#include <dirent.h>
#include <sys/stat.h>

#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "command_files.h"
#include "command_line.h"
#include "commands.h"
#include "common/console/baud_rate.h"
#include "common/dos/dir_index.h"
#include "common/dos/dos_device.h"
#include "common/dos/dospath.h"
#include "common/dos/file_share.h"
#include "device_copy.h"
#include "dos_messages.h"
#include "file_copy.h"
#include "path_gate.h"
#include "type_output.h"

namespace doscmd {
namespace {

// What a device that is not there says to a write, as DOS's critical
// error did ("Write fault error writing device PRN").
void say_no_device(std::string_view target) { say_line(std::string(msg::kWriteFault) + device_name(target)); }

// One file of a copy onto a device (the target names it): NUL reads the
// file to its end, CON shows it whole, and a device without hardware here
// takes nothing. False when the device is not there: the copy stops.
bool copy_one_to_device(dos::Device device, std::string_view target, const dos::DirectoryIndex& dir,
                        const std::string& f, TypeOutput& out, bool text, int& copied) {
  if (!entry_stays_inside(dir.host_dir(), f)) { say_line(msg::kAccessDenied); return true; }
  DeviceCopy result = copy_file_to_device(device, dir.fd(), f, out, text);
  out.finish();  // the screen as the file left it, shown
  switch (result) {
    case DeviceCopy::Copied: ++copied; break;
    case DeviceCopy::CannotRead: say_line(msg::kAccessDenied); break;
    case DeviceCopy::ReadFailed: say_line(msg::kCannotCopy); break;
    case DeviceCopy::NoDevice: say_no_device(target); return false;
  }
  return true;
}

// A file another program holds in use is not written over (DOS's sharing).
bool held(const std::string& host_dir, const std::string& name) { return dos::held_in_use(dos::join(host_dir, name)); }

enum class Mode { Default, Text, Binary };

// The parts of a copy's command line.
struct Request {
  Mode mode = Mode::Default;
  std::vector<std::string> paths;  // the source, and the target when given
};

// Switches stand anywhere and hold for the whole copy: /A text mode, /B
// binary (the last given counts). /V and /Y (/-Y) change nothing here,
// where every write is checked and no copy asks before it replaces. Empty
// (the reason said) when the line is wrong.
std::optional<Request> read_request(std::string_view args) {
  Request r;
  for (auto& word : words(args)) {
    if (word.size() < 2 || word[0] != '/') { r.paths.push_back(word); continue; }
    std::string sw = dos::upper(word);
    if (sw == "/A") r.mode = Mode::Text;
    else if (sw == "/B") r.mode = Mode::Binary;
    else if (sw != "/V" && sw != "/Y" && sw != "/-Y") { say_line(std::string(msg::kInvalidSwitch) + " - " + sw); return {}; }
  }
  if (r.paths.empty()) { say_line(msg::kRequiredParameter); return {}; }
  if (r.paths.size() > 2) { say_line(msg::kTooManyParameters); return {}; }
  return r;
}

// Several files onto one name, joined into it ("copy *.txt all.txt"),
// never copied over each other in turn. Gives the count copied.
int join_files(const Target& src, const dos::DirectoryIndex& from_dir, const std::vector<std::string>& files,
               const std::string& dest_dir, const dos::DirectoryIndex& to_dir, const std::string& dest_name,
               Mode mode, const auto& show_name) {
  if (!dos::valid_short_name(dest_name)) { say_line(msg::kInvalidFilename); return 0; }
  std::string existing = to_dir.find(dest_name);
  std::string to = existing.empty() ? dest_name : existing;
  bool inside = existing.empty() || entry_stays_inside(dest_dir, to);
  for (const auto& f : files) inside = inside && entry_stays_inside(src.host_dir, f);
  if (!inside || (!existing.empty() && held(dest_dir, to))) { say_line(msg::kAccessDenied); return 0; }
  for (const auto& f : files) show_name(f);
  switch (concatenate_at(from_dir.fd(), files, to_dir.fd(), to, mode != Mode::Binary)) {
    case CopyResult::Copied: return 1;
    case CopyResult::SameFile: break;
    case CopyResult::CannotRead: say_line(msg::kAccessDenied); break;
    case CopyResult::CannotWrite: say_line(msg::kInsufficientSpace); break;
  }
  return 0;
}

// Each file on its own: into the target directory under its own name, the
// target's name, or a name a wildcard target makes. Gives the count copied.
int copy_each(const Target& src, dos::DirectoryIndex& from_dir, const std::vector<std::string>& files,
              const std::string& dest_dir, dos::DirectoryIndex& to_dir, const std::string& dest_name, Mode mode,
              const auto& show_name) {
  TypeOutput console_out(baud_rate::from_environment());
  int copied = 0;
  for (const auto& f : files) {
    show_name(f);
    std::string name = dest_name.empty() ? f : has_wildcards(dest_name) ? dos::apply_rename_pattern(f, dest_name) : dest_name;
    if (!dos::valid_short_name(name) && name != f) { say_line(msg::kInvalidFilename); continue; }
    // A name that a pattern made (or a host file's own name) may be a
    // device's: the copy goes to the device, as DOS's would.
    if (dos::Device device = dos::device_of(name); device != dos::Device::None) {
      if (!copy_one_to_device(device, name, from_dir, f, console_out, mode == Mode::Text, copied)) break;
      continue;
    }
    std::string existing = to_dir.find(name);
    std::string to = existing.empty() ? name : existing;
    // A name that a wildcard found may be a link out of the drive.
    if (!entry_stays_inside(src.host_dir, f) || (!existing.empty() && !entry_stays_inside(dest_dir, to)) ||
        (!existing.empty() && held(dest_dir, to))) {
      say_line(msg::kAccessDenied);
      continue;
    }
    CopyResult result = mode == Mode::Text ? copy_text_at(from_dir.fd(), f, to_dir.fd(), to)
                                           : copy_file_at(from_dir.fd(), f, to_dir.fd(), to, !existing.empty());
    switch (result) {
      case CopyResult::Copied: ++copied; to_dir.added(to, DT_REG); break;
      // DOS's copy ends there: a wildcard copy onto itself says it once.
      case CopyResult::SameFile: say_line(msg::kCopyOntoItself); return copied;
      case CopyResult::CannotRead: say_line(msg::kAccessDenied); break;
      case CopyResult::CannotWrite: say_line(msg::kInsufficientSpace); break;
    }
  }
  return copied;
}

// The whole copy once its line is read: gives the count copied, none when
// the source names no drive (DOS then gives no count).
std::optional<int> copy_files(const Request& r) {
  Target src;
  // The name of a directory copies every file in it ("copy \ZIP \P").
  std::string typed_dir;  // the source's directory as typed, for the names shown
  const std::string& from = r.paths[0];
  if (std::string host = dos::host_path(from); !host.empty() && dos::is_dir(host)) {
    src = {host, "*.*"};
    typed_dir = from;
    if (typed_dir.back() != '\\' && typed_dir.back() != '/' && typed_dir.back() != ':') typed_dir += '\\';
  } else if (split_target(from, src)) {
    typed_dir = from.substr(0, from.size() - src.name.size());
  } else {
    say_line(msg::kInvalidDrive);
    return std::nullopt;
  }
  // Each directory is read once.
  dos::DirectoryIndex from_dir(src.host_dir);
  auto files = matching_files(from_dir, src.name);
  if (files.empty()) { say_line(msg::kFileNotFound); return 0; }
  // Files a wildcard found are named as they go, as DOS named them.
  const bool name_each = has_wildcards(src.name);
  auto show_name = [&](const std::string& f) { if (name_each) say_line(dos::upper(typed_dir + f)); };
  if (r.paths.size() == 2) {
    if (dos::Device device = dos::device_of(r.paths[1]); device != dos::Device::None) {
      // "copy X NUL", "copy X CON", "copy X PRN": the target is the
      // device, never a file of its name.
      TypeOutput out(baud_rate::from_environment());
      int copied = 0;
      for (const auto& f : files) {
        show_name(f);
        if (!copy_one_to_device(device, r.paths[1], from_dir, f, out, r.mode == Mode::Text, copied)) break;
      }
      return copied;
    }
  }
  std::string dest_dir = dos::current_host_dir();
  std::string dest_name;
  if (r.paths.size() == 2) {
    std::string host = dos::host_path(r.paths[1]);
    if (!host.empty() && dos::is_dir(host)) {
      dest_dir = host;
    } else {
      Target t;
      if (!split_target(r.paths[1], t) || !dos::is_dir(t.host_dir)) { say_line(msg::kInvalidDirectory); return 0; }
      dest_dir = t.host_dir;
      dest_name = has_wildcards(t.name) ? t.name : without_end_dot(t.name);
    }
  }
  dos::DirectoryIndex to_dir(dest_dir);
  if (!from_dir.ok() || !to_dir.ok()) { say_line(msg::kInvalidDirectory); return 0; }
  if (files.size() > 1 && !dest_name.empty() && !has_wildcards(dest_name) && dos::device_of(dest_name) == dos::Device::None)
    return join_files(src, from_dir, files, dest_dir, to_dir, dest_name, r.mode, show_name);
  return copy_each(src, from_dir, files, dest_dir, to_dir, dest_name, r.mode, show_name);
}

}  // namespace

Outcome cmd_copy(std::string_view args) {
  std::optional<Request> r = read_request(args);
  std::optional<int> copied = r ? copy_files(*r) : std::nullopt;
  if (!copied) return Outcome::Continue;
  char line[64];
  std::snprintf(line, sizeof line, "        %d file(s) copied", *copied);
  say_line(line);
  return Outcome::Continue;
}

}  // namespace doscmd
