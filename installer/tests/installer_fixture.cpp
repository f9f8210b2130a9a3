#include "installer_fixture.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "harness.h"

namespace fixture {

namespace fs = std::filesystem;

// Where the installed tree puts each kind of file: the front end and
// the renamed tools at the top, one volume per subdirectory.
const std::vector<PackFile> kPackFiles = {
    {"", "dravpack", 0755},     {"", "pack.dvk", 0644},     {"", "playmus.dvk", 0755},
    {"", "art.dvk", 0755},      {"", "state.use", 0755},
    {"dravapp", "DRAV.DVK", 0755}, {"dravapp", "main.dvk", 0644},
    {"dravgif", "ONE.GIF", 0644}, {"dravgif", "TWO.GIF", 0644}, {"dravgif", "cshow", 0755},
    {"dravsi", "ONE.ANS", 0644}, {"dravsi", "TWO.ANS", 0644},
    {"dravmodz", "tune.mod", 0644}, {"dravmodz", "runner.dvk", 0755}, {"dravmodz", "dmp", 0755},
    {"dravtro", "dravtro.man", 0755}, {"dravtro", "dravtro.mus", 0644},
    {"dravtro", "dravtro.dvk", 0644}, {"dravtro", "dravend.dvk", 0644},
    {"dravtro", "sb.cfg", 0644}, {"dravtro", "sb20.cfg", 0644}, {"dravtro", "sbpro.cfg", 0644},
    {"dravtro", "adlib.cfg", 0644}, {"dravtro", "pcspkr.cfg", 0644}, {"dravtro", "daclpt.cfg", 0644},
    {"dravtro", "sdaclpt.cfg", 0644}, {"dravtro", "sbdaclpt.cfg", 0644}, {"dravtro", "stin1.cfg", 0644},
};

std::string content_of(const PackFile& f) {
  std::string where = std::string(f.dir.empty() ? "top" : f.dir) + "/" + std::string(f.name);
  // The runnable ones are shell scripts, so a test can start them.
  if (f.mode & 0100) return "#!/bin/sh\necho 'ran " + where + "'\n";
  return "file " + where + "\n";
}

int build_distribution(const std::string& tree_dir, const std::string& out_dir) {
  for (std::string_view d : {"", "dravapp", "dravgif", "dravsi", "dravmodz", "dravtro"})
    fs::create_directories(fs::path(tree_dir) / d);
  for (const PackFile& f : kPackFiles) {
    fs::path p = fs::path(tree_dir) / f.dir / f.name;
    std::ofstream(p, std::ios::binary) << content_of(f);
    chmod(p.c_str(), f.mode);
  }
  std::string cmd = "'" + harness::bin_path("pack_distbuild") + "' --pack '" + tree_dir + "' --out '" +
                    out_dir + "' --un '" + harness::bin_path("un") + "' --installer '" +
                    harness::bin_path("dravstall") + "' >/dev/null";
  int status = std::system(cmd.c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string check_installed(const std::string& pack) {
  std::string problems;
  std::vector<std::string> want = {"dravapp", "dravgif", "dravmodz", "dravsi", "dravtro"};
  for (const PackFile& f : kPackFiles) {
    std::string rel = f.dir.empty() ? std::string(f.name) : std::string(f.dir) + "/" + std::string(f.name);
    want.push_back(rel);
    fs::path p = fs::path(pack) / rel;
    if (harness::read_file(p) != content_of(f)) problems += rel + ": wrong or missing content\n";
    if ((access(p.c_str(), X_OK) == 0) != ((f.mode & 0100) != 0)) problems += rel + ": wrong execute bit\n";
  }
  std::vector<std::string> got;
  std::error_code ec;
  for (auto& e : fs::recursive_directory_iterator(pack, ec)) got.push_back(fs::relative(e.path(), pack).string());
  std::sort(want.begin(), want.end());
  std::sort(got.begin(), got.end());
  if (got != want) {
    problems += "tree differs; found:";
    for (const std::string& g : got) problems += " " + g;
    problems += "\n";
  }
  return problems;
}

}  // namespace fixture
