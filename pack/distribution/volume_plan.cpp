// The scan refuses what the unpacker would refuse (links, devices) and what
// would be lost (a directory the table has no volume for), so a tree that
// plans cleanly installs whole.
#include "volume_plan.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <set>

namespace distribution {

namespace fs = std::filesystem;

const VolumeSpec kVolumes[6] = {
    {"dpack.0", ""},        {"dpack.1", "dravapp"},  {"dpack.2", "dravgif"},
    {"dpack.3", "dravsi"},  {"dpack.4", "dravmodz"}, {"dpack.5", "dravtro"},
};

namespace {

std::string lower(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// 8.3 with the characters DOS allows; the pack's programs name files so.
bool short_name(const std::string& name) {
  auto dot = name.find('.');
  std::string base = name.substr(0, dot);
  std::string ext = dot == std::string::npos ? "" : name.substr(dot + 1);
  if (base.empty() || base.size() > 8 || ext.size() > 3 || ext.find('.') != std::string::npos)
    return false;
  for (unsigned char c : name)
    if (c != '.' && (c < 0x21 || c > 0x7E || std::string_view("\"*+,/:;<=>?[\\]|").find(c) != std::string_view::npos))
      return false;
  return true;
}

// Adds `dir`'s entries under `prefix`; recurse into subdirectories only
// when `nested` (the top of the pack tree is flat).
void scan(const fs::path& dir, const std::string& prefix, bool nested, Plan& plan, Volume& volume,
          const std::set<std::string>& skip) {
  std::error_code ec;
  for (const fs::directory_entry& e : fs::directory_iterator(dir, ec)) {
    const std::string name = e.path().filename().string();
    const std::string inside = prefix.empty() ? name : prefix + "/" + name;
    fs::file_status st = e.symlink_status();
    if (fs::is_directory(st) && skip.count(lower(name))) continue;
    if (fs::is_symlink(st)) {
      plan.errors.push_back(e.path().string() + ": a link cannot go into a volume");
    } else if (fs::is_directory(st)) {
      if (!nested) {
        plan.errors.push_back(e.path().string() + ": no volume holds this directory");
        continue;
      }
      if (!short_name(name)) plan.warnings.push_back(e.path().string() + ": not a DOS short name");
      volume.members.push_back({e.path().string(), inside, true});
      scan(e.path(), inside, true, plan, volume, {});
    } else if (fs::is_regular_file(st)) {
      if (!short_name(name)) plan.warnings.push_back(e.path().string() + ": not a DOS short name");
      volume.members.push_back({e.path().string(), inside, false});
    } else {
      plan.errors.push_back(e.path().string() + ": neither a plain file nor a directory");
    }
  }
  if (ec) plan.errors.push_back(dir.string() + ": " + ec.message());
}

}  // namespace

Plan plan_volumes(const std::string& pack_tree) {
  Plan plan;
  const fs::path root(pack_tree);
  std::error_code ec;
  if (!fs::is_directory(root, ec)) {
    plan.errors.push_back(pack_tree + ": no such directory");
    return plan;
  }
  std::set<std::string> subdirs;
  for (const VolumeSpec& v : kVolumes)
    if (!v.dir.empty()) subdirs.insert(std::string(v.dir));

  for (const VolumeSpec& entry : kVolumes) {
    Volume volume{entry.volume, {}};
    if (entry.dir.empty()) {
      scan(root, "", false, plan, volume, subdirs);
    } else {
      // The subdirectory may be spelled in any case, as on DOS.
      fs::path found;
      for (const fs::directory_entry& e : fs::directory_iterator(root, ec))
        if (lower(e.path().filename().string()) == entry.dir && e.is_directory() && !e.is_symlink())
          found = e.path();
      if (found.empty())
        plan.errors.push_back(pack_tree + ": the subdirectory " + std::string(entry.dir) + " is missing");
      else
        scan(found, "", true, plan, volume, {});
    }
    std::sort(volume.members.begin(), volume.members.end(),
              [](const Member& a, const Member& b) { return a.name < b.name; });
    plan.volumes.push_back(std::move(volume));
  }
  return plan;
}

}  // namespace distribution
