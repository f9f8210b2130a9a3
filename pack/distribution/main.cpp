// pack_distbuild: writes the distribution of the pack into one directory:
// the six volumes dpack.0 to dpack.5 made from a pack tree, the unpacker as
// un.dvk and the installer dravstall.
//
//   pack_distbuild --pack TREE --out DIR --un UNPACKER --installer DRAVSTALL
#include <sys/stat.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

#include "volume_plan.h"
#include "zip_volume.h"

namespace {

int usage() {
  std::fprintf(stderr, "usage: pack_distbuild --pack TREE --out DIR --un UNPACKER --installer DRAVSTALL\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  std::string tree, out, unpacker, installer;
  for (int i = 1; i + 1 < argc; i += 2) {
    std::string opt = argv[i];
    if (opt == "--pack") tree = argv[i + 1];
    else if (opt == "--out") out = argv[i + 1];
    else if (opt == "--un") unpacker = argv[i + 1];
    else if (opt == "--installer") installer = argv[i + 1];
    else return usage();
  }
  if (argc % 2 == 0 || tree.empty() || out.empty() || unpacker.empty() || installer.empty())
    return usage();

  distribution::Plan plan = distribution::plan_volumes(tree);
  for (const std::string& w : plan.warnings) std::fprintf(stderr, "pack_distbuild: warning: %s\n", w.c_str());
  if (!plan.errors.empty()) {
    for (const std::string& e : plan.errors) std::fprintf(stderr, "pack_distbuild: %s\n", e.c_str());
    return 1;
  }
  std::error_code ec;
  std::filesystem::create_directories(out, ec);
  if (ec) {
    std::fprintf(stderr, "pack_distbuild: %s: %s\n", out.c_str(), ec.message().c_str());
    return 1;
  }
  for (const distribution::Volume& v : plan.volumes) {
    std::string error = distribution::write_volume(out + "/" + std::string(v.name), v.members);
    if (!error.empty()) {
      std::fprintf(stderr, "pack_distbuild: %s\n", error.c_str());
      return 1;
    }
    int files = 0;
    for (const auto& m : v.members) files += m.directory ? 0 : 1;
    std::printf("%s: %d files\n", std::string(v.name).c_str(), files);
  }
  for (auto [from, to] : {std::pair{unpacker, std::string("un.dvk")},
                          std::pair{installer, std::string("dravstall")}}) {
    std::string error = distribution::copy_file(from, out + "/" + to);
    if (!error.empty()) {
      std::fprintf(stderr, "pack_distbuild: %s\n", error.c_str());
      return 1;
    }
  }
  return 0;
}
