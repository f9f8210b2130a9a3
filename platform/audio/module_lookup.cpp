// Finding a module by its DOS base name.
#include "module_lookup.h"

#include <algorithm>
#include <vector>

#include "common/dos/dospath.h"
#include "host_names.h"
#include "module_engine.h"

namespace audio {

const char* const kModuleExtensions[] = {
    "mod", "s3m", "xm",  "it",  "mptm", "669", "mtm", "stm", "far", "ult", "med",
    "okt", "ptm", "dsm", "amf", "mdl",  "dbm", "psm", "mt2", "imf", "gdm", "umx", "mo3"};
const int kModuleExtensionCount = sizeof kModuleExtensions / sizeof kModuleExtensions[0];

namespace {

int extension_rank(std::string_view ext) {
  for (int i = 0; i < kModuleExtensionCount; ++i)
    if (dos::same_name(ext, kModuleExtensions[i])) return i;
  return kModuleExtensionCount;
}

}  // namespace

ModuleLookup find_module(std::string_view dos_path) {
  ModuleLookup result;
  // Split into the directory and the base name; "\song" and "C:\song" keep
  // their root, "C:song" is the current directory of drive C.
  const std::size_t cut = dos_path.find_last_of("\\/");
  std::string_view dir_part, base = dos_path;
  if (cut != std::string_view::npos) {
    const bool root = cut == 0 || dos_path[cut - 1] == ':';
    dir_part = dos_path.substr(0, root ? cut + 1 : cut);
    base = dos_path.substr(cut + 1);
  } else if (dos_path.size() >= 2 && dos_path[1] == ':') {
    dir_part = dos_path.substr(0, 2);
    base = dos_path.substr(2);
  }
  if (base.empty()) {
    result.reason = std::string(dos_path) + ": no module name";
    return result;
  }
  const std::string dir = host_directory(dir_part);
  if (dir.empty()) {
    result.reason = std::string(dos_path) + ": path not found";
    return result;
  }

  // Candidates in the order of trial: the exact name, then by extension rank
  // (and name within a rank).
  struct Candidate {
    int rank;
    std::string name;
  };
  std::vector<Candidate> candidates;
  for (const std::string& name : directory_names(dir)) {
    if (dos::same_name(name, base)) {
      candidates.push_back({-1, name});
      continue;
    }
    if (name.size() > base.size() + 1 && name[base.size()] == '.' &&
        dos::same_name(std::string_view(name).substr(0, base.size()), base) &&
        name.find('.', base.size() + 1) == std::string::npos) {
      candidates.push_back({extension_rank(std::string_view(name).substr(base.size() + 1)), name});
    }
  }
  std::stable_sort(candidates.begin(), candidates.end(),
                   [](const Candidate& a, const Candidate& b) { return a.rank < b.rank; });
  for (const Candidate& c : candidates) {
    std::string path = dir == "." ? c.name : dir + "/" + c.name;
    if (ModuleEngine::recognised(path)) {
      result.host_path = path;
      return result;
    }
  }
  result.reason = std::string(dos_path) + ": no module of that name";
  if (!candidates.empty()) {
    // Say why the nearest file of that name is not one.
    const std::string& name = candidates.front().name;
    std::string why;
    ModuleEngine::load(dir == "." ? name : dir + "/" + name, &why);
    result.reason = std::string(dos_path) + ": no module (" + name + ": " + why + ")";
  }
  return result;
}

}  // namespace audio
