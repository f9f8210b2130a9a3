// DOS paths over host directories (see dospath.h).
#include "common/dos/dospath.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cstdlib>
#include <cstring>

#include "common/segment/segment.h"

namespace dos {
namespace {

// Capitals as DOS makes them: ASCII's, and code page 437's small letters
// that have a capital of their own (u, e, a, a ring, c, ae, o and n with
// their marks). Other bytes are their own capitals.
struct Capitals {
  unsigned char of[256];     // a letter's capital
  unsigned char small[256];  // a capital's small letter
  constexpr Capitals() : of(), small() {
    for (int c = 0; c < 256; ++c) {
      of[c] = static_cast<unsigned char>(c >= 'a' && c <= 'z' ? c - 32 : c);
      small[c] = static_cast<unsigned char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
    }
    constexpr unsigned char kPairs[][2] = {{0x81, 0x9A}, {0x82, 0x90}, {0x84, 0x8E}, {0x86, 0x8F},
                                           {0x87, 0x80}, {0x91, 0x92}, {0x94, 0x99}, {0xA4, 0xA5}};
    for (const auto& p : kPairs) {
      of[p[0]] = p[1];
      small[p[1]] = p[0];
    }
  }
};
constexpr Capitals kCapitals;

// The segment as this module reads it: another process may have left any
// byte in the drive letter, and a directory without its NUL.
segment::Segment* seg() {
  segment::Segment* s = segment::get();
  if (s->drive != 0 && (s->drive < 'A' || s->drive > 'Z')) s->drive = 0;
  return s;
}

char* dir_slot(segment::Segment* s, char drive) { return s->dirs[drive - 'A']; }

std::string stored_dir(segment::Segment* s, char drive) { return std::string(segment::current_dir(s, drive)); }

std::vector<std::string> split(std::string_view path) {
  std::vector<std::string> parts;
  std::string cur;
  for (char c : path) {
    if (c == '\\' || c == '/') {
      if (!cur.empty()) parts.push_back(cur);
      cur.clear();
    } else {
      cur += c;
    }
  }
  if (!cur.empty()) parts.push_back(cur);
  return parts;
}

void split_name(std::string_view name, std::string_view& base, std::string_view& ext, bool& has_dot) {
  auto dot = name.rfind('.');
  if (dot == std::string_view::npos || name == "." || name == "..") {
    base = name; ext = {}; has_dot = false;
  } else {
    base = name.substr(0, dot); ext = name.substr(dot + 1); has_dot = true;
  }
}

bool match_part(std::string_view pat, std::string_view s) {
  size_t i = 0;
  for (; i < pat.size(); ++i) {
    char p = pat[i];
    if (p == '*') return true;
    if (p == '?') continue;  // any character, or none at the end
    if (i >= s.size() || capital(p) != capital(s[i])) return false;
  }
  return i >= s.size();
}

std::string rename_part(std::string_view pat, std::string_view src) {
  std::string out;
  for (size_t i = 0; i < pat.size(); ++i) {
    char p = pat[i];
    if (p == '*') { if (i < src.size()) out += src.substr(i); break; }
    if (p == '?') { if (i < src.size()) out += src[i]; continue; }
    out += p;
  }
  return out;
}

}  // namespace

char capital(char c) { return static_cast<char>(kCapitals.of[static_cast<unsigned char>(c)]); }
char small_letter(char c) { return static_cast<char>(kCapitals.small[static_cast<unsigned char>(c)]); }

bool same_name(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (capital(a[i]) != capital(b[i])) return false;
  return true;
}

std::string upper(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = capital(c);
  return out;
}

namespace {

// A drive given as a relative path ("DOS_DRIVE_C=drv") is the directory it
// names from where the program started. It is made absolute before main
// runs (no directory has been changed yet), in the environment, so that
// every program started from here, in whatever directory, finds the same.
bool absolute_drive_roots() {
  char cwd[4096];
  if (!getcwd(cwd, sizeof cwd)) return false;
  char name[] = "DOS_DRIVE_X";
  for (char d = 'A'; d <= 'Z'; ++d) {
    name[10] = d;
    const char* v = std::getenv(name);
    if (!v || !*v || v[0] == '/') continue;
    // Written plainly ("/home/u/drv", not "/home/u/./drv/"): the drive's
    // box compares real locations with it.
    std::vector<std::string> parts = split(std::string(cwd) + "/" + v);
    std::vector<std::string> kept;
    for (auto& p : parts) {
      if (p == ".") continue;
      if (p == "..") { if (!kept.empty()) kept.pop_back(); continue; }
      kept.push_back(std::move(p));
    }
    std::string root;
    for (const auto& p : kept) root += "/" + p;
    setenv(name, root.empty() ? "/" : root.c_str(), 1);
  }
  return true;
}
[[maybe_unused]] const bool g_absolute_roots = absolute_drive_roots();

}  // namespace

std::string drive_root(char drive) {
  drive = static_cast<char>(std::toupper(static_cast<unsigned char>(drive)));
  if (drive < 'A' || drive > 'Z') return {};
  char name[] = "DOS_DRIVE_X";
  name[10] = drive;
  const char* v = std::getenv(name);
  std::string root;
  if (v && *v) root = v;
  else if (drive == 'C') root = "/";
  else return {};
  while (root.size() > 1 && root.back() == '/') root.pop_back();
  return root;
}

void adopt_host_cwd() {
  segment::Segment* s = seg();
  char buf[4096];
  if (!getcwd(buf, sizeof buf)) buf[0] = '\0';
  std::string cwd = buf;
  char best = 0;
  size_t best_len = 0;
  for (char d = 'A'; d <= 'Z'; ++d) {
    std::string root = drive_root(d);
    if (root.empty()) continue;
    bool inside = cwd == root || root == "/" || (cwd.size() > root.size() && cwd.compare(0, root.size(), root) == 0 && cwd[root.size()] == '/');
    if (inside && (best == 0 || root.size() > best_len)) { best = d; best_len = root.size(); }
  }
  if (best == 0) {
    // Outside every drive: the first mapped drive's root.
    for (char d = 'C'; d <= 'Z' && !best; ++d) if (!drive_root(d).empty()) best = d;
    for (char d = 'A'; d < 'C' && !best; ++d) if (!drive_root(d).empty()) best = d;
    if (!best) best = 'C';
    s->drive = best;
    std::strcpy(dir_slot(s, best), "\\");
    return;
  }
  std::string root = drive_root(best);
  std::string rest = root == "/" ? cwd : cwd.substr(root.size());
  std::string dir = "\\";
  for (const auto& part : split(rest)) {
    if (dir.size() > 1) dir += '\\';
    dir += upper(part);
  }
  if (dir.size() >= segment::kDirLength) dir = "\\";
  s->drive = best;
  std::strcpy(dir_slot(s, best), dir.c_str());
}

Location current() {
  segment::Segment* s = seg();
  if (s->drive == 0) adopt_host_cwd();
  Location loc;
  loc.drive = s->drive;
  loc.dir = stored_dir(s, s->drive);
  if (loc.dir.empty()) loc.dir = "\\";
  return loc;
}

void set_current(const Location& where) {
  segment::Segment* s = seg();
  if (s->drive == 0) adopt_host_cwd();
  char d = static_cast<char>(std::toupper(static_cast<unsigned char>(where.drive)));
  if (d < 'A' || d > 'Z' || where.dir.size() >= segment::kDirLength ||
      where.dir.find('\0') != std::string::npos)
    return;
  s->drive = d;
  std::strcpy(dir_slot(s, d), where.dir.c_str());
}

std::string current_host_dir() {
  Location loc = current();
  return to_host(loc.drive, loc.dir);
}

bool follow_current_dir() {
  std::string here = current_host_dir();
  return here.empty() || chdir(here.c_str()) == 0;  // empty: no host path to follow
}

std::optional<Resolved> resolve(std::string_view path, Error* error) {
  if (error) *error = Error::None;
  // Paths end up as C strings (the segment's directories, the host's
  // calls): a NUL would cut one short and name another file.
  if (path.find('\0') != std::string_view::npos) {
    if (error) *error = Error::PathNotFound;
    return std::nullopt;
  }
  segment::Segment* s = seg();
  if (s->drive == 0) adopt_host_cwd();
  char drive = s->drive;
  if (path.size() >= 2 && path[1] == ':') {
    drive = static_cast<char>(std::toupper(static_cast<unsigned char>(path[0])));
    path.remove_prefix(2);
    if (drive < 'A' || drive > 'Z' || drive_root(drive).empty()) {
      if (error) *error = Error::InvalidDrive;
      return std::nullopt;
    }
  }
  std::vector<std::string> parts;
  bool absolute = !path.empty() && (path[0] == '\\' || path[0] == '/');
  if (!absolute) {
    std::string cur = stored_dir(s, drive);
    parts = split(cur.empty() ? "\\" : cur);
  }
  for (auto& p : split(path)) {
    if (p == ".") continue;
    if (p == "..") { if (!parts.empty()) parts.pop_back(); continue; }
    if (p == "...") { for (int i = 0; i < 2 && !parts.empty(); ++i) parts.pop_back(); continue; }
    parts.push_back(p);
  }
  Resolved r;
  r.drive = drive;
  r.dir = "\\";
  for (size_t i = 0; i < parts.size(); ++i) {
    if (i) r.dir += '\\';
    r.dir += parts[i];
  }
  return r;
}

namespace {

// Whether a name may be tried on the disk as it is written: one entry's
// name, never "." or "..", which no directory read gives.
bool one_entry_name(std::string_view name) {
  return !name.empty() && name != "." && name != ".." && name.find_first_of(std::string_view("/\0", 2)) == std::string_view::npos;
}

// Whether the directory holds an entry of exactly this name (a link
// counts as itself, as the directory read gives it).
bool entry_there(const std::string& host_dir, std::string_view name) {
  std::string path = host_dir;
  if (path.empty() || path.back() != '/') path += '/';
  path += name;
  struct stat st;
  return lstat(path.c_str(), &st) == 0;
}

// One read of the directory for several names at once: for each, the
// entry the scan gives (the exact name, else the first that differs only
// in case), or empty.
void scan_for(const std::string& host_dir, const std::string_view* names, std::string* found, std::size_t count) {
  DIR* d = opendir(host_dir.c_str());
  if (!d) return;
  std::vector<bool> exact(count, false);
  while (struct dirent* e = readdir(d)) {
    std::string_view n = e->d_name;
    if (n == "." || n == "..") continue;
    for (std::size_t i = 0; i < count; ++i) {
      if (exact[i]) continue;
      if (n == names[i]) { found[i] = e->d_name; exact[i] = true; }
      else if (found[i].empty() && same_name(n, names[i])) found[i] = e->d_name;
    }
  }
  closedir(d);
}

}  // namespace

std::string find_entry(const std::string& host_dir, std::string_view name) {
  // The name as written is what the directory read would give first, and
  // it costs no read of a directory that may hold many thousands.
  if (one_entry_name(name) && entry_there(host_dir, name)) return std::string(name);
  std::string found;
  scan_for(host_dir, &name, &found, 1);
  return found;
}

std::string to_host(char drive, std::string_view dos_dir) {
  std::string host = drive_root(drive);
  if (host.empty()) return {};
  for (const auto& part : split(dos_dir)) {
    std::string dir = host;
    std::string entry = find_entry(dir.empty() ? "/" : dir, part);
    if (host != "/") host += '/';
    host += entry.empty() ? part : entry;
  }
  return host;
}

std::string host_path(std::string_view path, Error* error) {
  auto r = resolve(path, error);
  if (!r) return {};
  return to_host(r->drive, r->dir);
}

bool valid_short_name(std::string_view name) {
  if (name.empty() || name == "." || name == "..") return false;
  std::string_view base, ext;
  bool dot;
  auto first_dot = name.find('.');
  if (first_dot != std::string_view::npos && name.find('.', first_dot + 1) != std::string_view::npos) return false;
  split_name(name, base, ext, dot);
  if (base.empty() || base.size() > 8 || ext.size() > 3) return false;
  for (unsigned char c : name) {
    if (c == '.') continue;
    if (c < 0x21 || std::strchr("\"*+,/:;<=>?[\\]|", c)) return false;
  }
  return true;
}

bool wildcard_match(std::string_view pattern, std::string_view name) {
  std::string_view pb, pe, nb, ne;
  bool pdot, ndot;
  split_name(pattern, pb, pe, pdot);
  split_name(name, nb, ne, ndot);
  if (!match_part(pb, nb)) return false;
  if (!pdot) return ne.empty();
  return match_part(pe, ne);
}

std::string apply_rename_pattern(std::string_view source, std::string_view pattern) {
  std::string_view sb, se, pb, pe;
  bool sdot, pdot;
  split_name(source, sb, se, sdot);
  split_name(pattern, pb, pe, pdot);
  std::string out = rename_part(pb, sb);
  if (pdot) {
    std::string ext = rename_part(pe, se);
    if (!ext.empty()) out += '.' + ext;
  }
  return out;
}

}  // namespace dos

namespace dos {

void set_drive_dir(char drive, std::string_view dos_dir) {
  segment::Segment* s = seg();
  if (s->drive == 0) adopt_host_cwd();
  drive = static_cast<char>(std::toupper(static_cast<unsigned char>(drive)));
  if (drive < 'A' || drive > 'Z' || dos_dir.size() >= segment::kDirLength ||
      dos_dir.find('\0') != std::string_view::npos)
    return;
  char* slot = dir_slot(s, drive);
  std::memcpy(slot, dos_dir.data(), dos_dir.size());
  slot[dos_dir.size()] = '\0';
}

namespace {

bool is_runnable(const std::string& host) {
  struct stat st;
  return stat(host.c_str(), &st) == 0 && S_ISREG(st.st_mode) && access(host.c_str(), X_OK) == 0;
}

// NAME with its extension rules in one host directory: each name tried as
// written, and the directory read at most once, for all of them.
std::string find_in(const std::string& host_dir, std::string_view name) {
  const bool has_ext = name.find('.') != std::string_view::npos;
  std::string candidates[3];
  std::size_t count = 0;
  if (has_ext) candidates[count++] = std::string(name);
  else for (const char* ext : {".com", ".exe", ""}) candidates[count++] = std::string(name) + ext;
  auto path_of = [&](const std::string& entry) { return host_dir == "/" ? "/" + entry : host_dir + "/" + entry; };
  // In their order, each as the directory read would give it: the name
  // as written when it is there, else what one read for all of them found.
  std::string_view names[3];
  for (std::size_t i = 0; i < count; ++i) names[i] = candidates[i];
  std::string found[3];
  bool scanned = false;
  for (std::size_t i = 0; i < count; ++i) {
    std::string entry;
    if (one_entry_name(candidates[i]) && entry_there(host_dir, candidates[i])) {
      entry = candidates[i];
    } else {
      if (!scanned) scan_for(host_dir, names, found, count);
      scanned = true;
      entry = found[i];
    }
    if (!entry.empty() && is_runnable(path_of(entry))) return path_of(entry);
  }
  return {};
}

// The pack's programs and outside programs: the only names looked for on
// the host's PATH. Any other host tool started from the pack's prompt would
// get the raw terminal of the pack, where Ctrl-C is a key and the break key
// means nothing to it: "wc" or "more" would wait for an end of input that no
// key can give, and the user could not get back. DOS knows no such names.
constexpr std::string_view kPackPrograms[] = {"dravpack", "gifs",   "drav", "dravstall", "doscmd", "intromod",
                                              "dmp",      "vpreg",  "cshow", "state",    "un",
                                              "termcheck", "packview"};

bool is_pack_program(std::string_view name) {
  std::string_view base = name.substr(0, name.find('.'));
  for (std::string_view p : kPackPrograms)
    if (same_name(base, p)) return true;
  return false;
}

}  // namespace

std::string find_program(std::string_view name) {
  if (name.empty()) return {};
  auto sep = name.find_last_of("\\/:");
  if (sep != std::string_view::npos) {
    std::string_view dir = name.substr(0, sep + 1);
    std::string_view base = name.substr(sep + 1);
    if (base.empty()) return {};
    std::string host_dir = host_path(dir.size() > 1 && dir.back() != ':' ? dir.substr(0, dir.size() - 1) : dir);
    if (host_dir.empty()) return {};
    return find_in(host_dir, base);
  }
  std::string found = find_in(current_host_dir(), name);
  if (!found.empty()) return found;
  if (const char* dos_path = std::getenv("DOS_PATH")) {
    std::string_view rest = dos_path;
    while (!rest.empty()) {
      auto semi = rest.find(';');
      std::string_view item = rest.substr(0, semi);
      if (!item.empty()) {
        std::string host_dir = host_path(item);
        if (!host_dir.empty()) {
          found = find_in(host_dir, name);
          if (!found.empty()) return found;
        }
      }
      if (semi == std::string_view::npos) break;
      rest.remove_prefix(semi + 1);
    }
  }
  if (const char* path = is_pack_program(name) ? std::getenv("PATH") : nullptr) {
    std::string_view rest = path;
    while (!rest.empty()) {
      auto colon = rest.find(':');
      std::string item(rest.substr(0, colon));
      if (!item.empty()) {
        found = find_in(item, name);
        if (!found.empty()) return found;
      }
      if (colon == std::string_view::npos) break;
      rest.remove_prefix(colon + 1);
    }
  }
  // And the pack's programs where the interpreter itself is (a build's
  // bin folder), PATH or not.
  if (const char* comspec = is_pack_program(name) ? std::getenv("COMSPEC") : nullptr) {
    std::string_view self = comspec;
    auto slash = self.rfind('/');
    if (slash != std::string_view::npos && slash > 0) return find_in(std::string(self.substr(0, slash)), name);
  }
  return {};
}

}  // namespace dos
