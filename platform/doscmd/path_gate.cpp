// Which words of each internal command are paths, and the box check on them.
#include "path_gate.h"

#include <sys/stat.h>

#include "common/dos/dospath.h"
#include "common/dos/drive_box.h"

namespace doscmd {

bool dos_path_stays_inside(std::string_view path) {
  auto r = dos::resolve(path);
  if (!r) return true;
  std::string host = dos::to_host(r->drive, r->dir);
  return host.empty() || dos::inside_drive(r->drive, host);
}

bool host_path_stays_inside(const std::string& host_path) {
  char drive = dos::drive_holding(host_path);
  return drive == 0 || dos::inside_drive(drive, host_path);
}

bool entry_stays_inside(const std::string& host_dir, const std::string& name) {
  std::string path = host_dir == "/" ? "/" + name : host_dir + "/" + name;
  struct stat st;
  if (lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return true;
  return host_path_stays_inside(path);
}

bool internal_paths_stay_inside(Internal command, std::string_view args) {
  std::vector<std::string> w = words(args);
  std::size_t paths = 0;  // how many leading words are paths
  switch (command) {
    case Internal::Cd: case Internal::Md: case Internal::Rd: case Internal::Ren: case Internal::Type:
    case Internal::Del: case Internal::Dir:
      paths = 1;
      break;
    case Internal::Copy:
      paths = 2;
      break;
    case Internal::If: {
      IfCondition c = parse_if(args);
      return c.kind != IfCondition::Kind::Exist || dos_path_stays_inside(c.operand);
    }
    default:
      return true;
  }
  // Switches ("dir /w", "copy /b a b") stand anywhere: the paths are the
  // first words that are not switches. A word that looks like a switch is
  // looked at too: "/sub/x" is also a path from the root, and the commands
  // that take no switch of that name take it as one.
  for (const auto& word : w) {
    bool switch_like = word.size() >= 2 && word[0] == '/';
    if (!switch_like && paths == 0) continue;
    if (!dos_path_stays_inside(word)) return false;
    if (!switch_like) --paths;
  }
  return true;
}

}  // namespace doscmd
