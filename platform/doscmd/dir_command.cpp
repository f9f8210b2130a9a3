// "dir": the entries of a directory in DOS's columns, with the volume
// lines before them and the counts and free bytes after.
#include <dirent.h>
#include <sys/stat.h>
#include <sys/statvfs.h>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <string>
#include <vector>

#include "command_files.h"
#include "command_line.h"
#include "commands.h"
#include "common/dos/dos_numbers.h"
#include "common/dos/dospath.h"
#include "common/dos/host_files.h"
#include "dos_messages.h"

namespace doscmd {
namespace {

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
                  dos::grouped(static_cast<unsigned long long>(st.st_size)).c_str(), when);
  say_line(line);
}

}  // namespace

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
    if (!r) { say_line(msg::kInvalidDrive); return Outcome::Continue; }
    std::string host = dos::to_host(r->drive, r->dir);
    if (dos::is_dir(host)) {
      host_dir = host;
      shown = std::string(1, r->drive) + ":" + dos::upper(r->dir);
      root = r->dir == "\\";
    } else {
      Target t;
      if (!split_target(w[0], t)) { say_line(msg::kFileNotFound); return Outcome::Continue; }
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
  if (!d) { say_line(msg::kFileNotFound); return Outcome::Continue; }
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
    if (stat(dos::join(host_dir, n).c_str(), &st) != 0) continue;
    dir_entry_line(n, st);
    any = true;
    // Every entry shown counts, directories (and "." and "..") too, as in
    // DOS's total; only files add bytes.
    ++files;
    if (!S_ISDIR(st.st_mode)) bytes += static_cast<unsigned long long>(st.st_size);
  }
  if (!any) { say_line(msg::kFileNotFound); return Outcome::Continue; }
  char line[96];
  std::snprintf(line, sizeof line, "%9d file(s)%15s bytes", files, dos::grouped(bytes).c_str());
  say_line(line);
  if (have_fs) {
    std::snprintf(line, sizeof line, "%32s bytes free",
                  dos::grouped(static_cast<unsigned long long>(fs.f_bavail) * fs.f_frsize).c_str());
    say_line(line);
  }
  return Outcome::Continue;
}

}  // namespace doscmd
