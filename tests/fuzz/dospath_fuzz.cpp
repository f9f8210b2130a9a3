// Fuzz target: DOS path resolution and the 8.3 name rules. The input is
// up to four lines: a directory to change to (as "cd" does), a path, a
// pattern, and a drive to make current (as "D:" does). Drives C: and D:
// are mapped to directories that do not exist, so nothing on the disk is
// found or touched. Checked: a resolved path is absolute, clean ("." and
// ".." gone, no empty names) and resolves to itself again; its host path
// stays under the drive's root; a valid short name matches itself and
// "*.*" and is kept by "*.*" as a rename pattern; a rename of a name
// without wildcards gives none, and a valid name as the pattern gives
// itself.
#include <cctype>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "common/dos/dospath.h"
#include "fuzz_check.h"

namespace {

constexpr const char* kRootC = "/nonexistent-pack-fuzz/c";
constexpr const char* kRootD = "/nonexistent-pack-fuzz/d";

bool has_wildcards(std::string_view s) { return s.find_first_of("*?") != std::string_view::npos; }

// A name as DOS compares it: "NAME." is "NAME".
FUZZ_UNTRACED std::string canonical(std::string_view s) {
  std::string out = dos::upper(s);
  if (out != "." && out != ".." && !out.empty() && out.back() == '.') out.pop_back();
  return out;
}

// The parts between separators; empty parts count.
template <typename F>
void for_each_part(std::string_view s, char separator, F&& f) {
  for (;;) {
    std::size_t end = s.find(separator);
    f(s.substr(0, end));
    if (end == std::string_view::npos) return;
    s.remove_prefix(end + 1);
  }
}

void check_resolved(std::string_view path) {
  dos::Error error = dos::Error::None;
  auto r = dos::resolve(path, &error);
  if (!r) {
    if (error == dos::Error::PathNotFound) {
      FUZZ_CHECK(path.find('\0') != std::string_view::npos, "a path refused as not found");
    } else {
      FUZZ_CHECK(error == dos::Error::InvalidDrive, "a path refused for another reason than its drive");
      FUZZ_CHECK(path.size() >= 2 && path[1] == ':', "a path without a drive refused");
    }
    return;
  }
  FUZZ_CHECK(error == dos::Error::None, "an error with a result");
  FUZZ_CHECK(r->drive == 'C' || r->drive == 'D', "a path on an unmapped drive");
  const std::string& dir = r->dir;
  FUZZ_CHECK(!dir.empty() && dir[0] == '\\', "a resolved path that is not absolute");
  FUZZ_CHECK(dir.find('/') == std::string::npos, "a slash left in a resolved path");
  if (dir.size() > 1) {
    for_each_part(std::string_view(dir).substr(1), '\\', [](std::string_view part) {
      FUZZ_CHECK(!part.empty() && part != "." && part != ".." && part != "...", "a resolved path not clean");
    });
  }
  auto again = dos::resolve(std::string(1, r->drive) + ":" + dir);
  FUZZ_CHECK(again && again->drive == r->drive && again->dir == dir, "a resolved path resolves elsewhere");

  const std::string root = r->drive == 'C' ? kRootC : kRootD;
  std::string host = dos::to_host(r->drive, dir);
  FUZZ_CHECK(host.compare(0, root.size(), root) == 0, "a host path outside the drive's root");
  std::string_view rest = std::string_view(host).substr(root.size());
  if (!rest.empty()) {
    FUZZ_CHECK(rest[0] == '/', "a host path that leaves the root's name");
    for_each_part(rest.substr(1), '/', [](std::string_view part) {
      FUZZ_CHECK(!part.empty() && part != "." && part != "..", "a host path that climbs or is not clean");
    });
  }
}

FUZZ_UNTRACED void check_names(std::string_view name, std::string_view pattern) {
  if (dos::valid_short_name(name)) {
    FUZZ_CHECK(!has_wildcards(name), "a valid short name with wildcards");
    FUZZ_CHECK(dos::wildcard_match(name, name), "a name that does not match itself");
    FUZZ_CHECK(dos::wildcard_match("*.*", name), "a name that *.* does not match");
    FUZZ_CHECK(canonical(dos::apply_rename_pattern(name, "*.*")) == canonical(name), "*.* renames a name");
    FUZZ_CHECK(canonical(dos::apply_rename_pattern(name, name)) == canonical(name), "a name renamed to itself changes");
  }
  const std::string renamed = dos::apply_rename_pattern(name, pattern);
  // Names on the disk may hold '*' and '?'; others never get them by a rename.
  if (!has_wildcards(name)) FUZZ_CHECK(!has_wildcards(renamed), "a rename that gives wildcards");
  FUZZ_CHECK(renamed.size() <= name.size() + pattern.size() + 1, "a rename longer than its parts");
  if (!has_wildcards(pattern)) {
    if (dos::valid_short_name(pattern))
      FUZZ_CHECK(canonical(renamed) == canonical(pattern), "a name as rename pattern does not give itself");
    if (dos::wildcard_match(pattern, name))
      FUZZ_CHECK(canonical(pattern) == canonical(name), "a pattern without wildcards matches another name");
  }
  dos::valid_short_name(pattern);
  dos::wildcard_match(name, pattern);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  for (char d = 'A'; d <= 'Z'; ++d) {
    char name[] = "DOS_DRIVE_X";
    name[10] = d;
    unsetenv(name);
  }
  setenv("DOS_DRIVE_C", kRootC, 1);
  setenv("DOS_DRIVE_D", kRootD, 1);
  unsetenv("PACK_CONSOLE");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  std::string_view input(reinterpret_cast<const char*>(data), size);
  std::string parts[4];
  int count = 0;
  for_each_part(input, '\n', [&](std::string_view part) {
    if (count < 4) parts[count++] = std::string(part);  // copies: reading past a part shows
  });

  dos::set_current({'C', "\\"});
  dos::set_drive_dir('D', "\\");
  // "cd DIR" as the interpreter makes it.
  if (auto r = dos::resolve(parts[0])) {
    std::string shown = dos::upper(r->dir);
    if (shown.size() < 128) {
      if (r->drive == dos::current().drive) dos::set_current({r->drive, shown});
      else dos::set_drive_dir(r->drive, shown);
    }
  }
  // "D:" as the interpreter makes it.
  if (parts[3].size() == 2 && parts[3][1] == ':') {
    char drive = static_cast<char>(std::toupper(static_cast<unsigned char>(parts[3][0])));
    if (!dos::drive_root(drive).empty()) {
      auto r = dos::resolve(std::string(1, drive) + ":");
      dos::set_current({drive, r ? r->dir : "\\"});
    }
  }
  dos::Location here = dos::current();
  FUZZ_CHECK(!here.dir.empty() && here.dir[0] == '\\', "a current directory that is not absolute");
  check_resolved(parts[1]);
  check_names(parts[1], parts[2]);
  return 0;
}
