// pack-web --port PORT [--listen ADDRESS] [--pack DIR]: the pack in a web
// browser, one private pack for each tab.
#include <sys/resource.h>
#include <unistd.h>

#include <cerrno>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "server.h"

#ifndef PACK_WEB_ASSETS
#define PACK_WEB_ASSETS ""
#endif
#ifndef PACK_WEB_DEMO_PACK
#define PACK_WEB_DEMO_PACK ""
#endif
#ifndef PACK_WEB_INTERPRETER
#define PACK_WEB_INTERPRETER ""
#endif
#ifndef PACK_WEB_TOOLS
#define PACK_WEB_TOOLS ""
#endif
#ifndef PACK_WEB_INSTALLED_DATA
#define PACK_WEB_INSTALLED_DATA "../share/dravpack"
#endif
#ifndef PACK_WEB_PACKVIEW
#define PACK_WEB_PACKVIEW ""
#endif

namespace {

void usage() {
  std::fprintf(stderr,
               "usage: pack-web --port PORT [--listen ADDRESS] [--pack DIR] [--recordings DIR]\n"
               "                [--sessions N] [--idle SECONDS] [--first-uid UID]\n"
               "                [--processes N] [--memory MB] [--cpu SECONDS] [--file-size MB]\n"
               "                [--drive-size MB] [--drive-files N] [--drives DIR]\n"
               "                [--lifetime SECONDS] [--per-client N] [--trust-proxy]\n"
               "                [--connections N] [--client-connections N]\n"
               "                [--screen text|pixels|sixel] [--packs DIR]\n"
               "Serves the pack at http://ADDRESS:PORT/ (ADDRESS 127.0.0.1 unless given).\n"
               "--pack names an installed pack directory (the one holding dravpack.exe);\n"
               "by default the demo pack of the build (or of the installed prefix) is served.\n"
               "--packs offers the art packs (ZIPs) of DIR on the page, each opened in\n"
               "packview in a session of its own, read-only.\n");
}

// The defaults of the paths: those of the installed prefix when the
// program stands in one (bin/pack-web beside bin/doscmd, bin/termcheck,
// bin/packview and share/dravpack/pack and web), found from the program's
// own directory so that the tree may move; else the build tree's.
void default_paths(web::ServerConfig& config) {
  std::error_code error;
  const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
  const std::filesystem::path here = error ? std::filesystem::path() : self.parent_path();
  const std::filesystem::path data = here / PACK_WEB_INSTALLED_DATA;
  const bool installed = !here.empty() && std::filesystem::exists(data / "web" / "index.html", error);
  std::string tools;
  if (!installed) {
    config.assets = PACK_WEB_ASSETS;
    config.sandbox.pack_dir = PACK_WEB_DEMO_PACK;
    config.sandbox.interpreter = PACK_WEB_INTERPRETER;
    config.sandbox.packview = PACK_WEB_PACKVIEW;
    tools = PACK_WEB_TOOLS;
  } else {
    config.assets = (data / "web").lexically_normal().string();
    config.sandbox.pack_dir = (data / "pack").lexically_normal().string();
    config.sandbox.interpreter = (here / "doscmd").string();
    config.sandbox.packview = (here / "packview").string();
    tools = (here / "termcheck").string();
  }
  for (; !tools.empty();) {
    auto colon = tools.find(':');
    config.sandbox.tools.push_back(tools.substr(0, colon));
    tools = colon == std::string::npos ? "" : tools.substr(colon + 1);
  }
}

bool number(const char* text, long min, long max, long* out) {
  char* end = nullptr;
  errno = 0;
  long v = std::strtol(text, &end, 10);
  if (errno || !end || *end || v < min || v > max) return false;
  *out = v;
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  web::ServerConfig config;
  default_paths(config);
  bool have_port = false;
  for (int i = 1; i < argc; ++i) {
    std::string opt = argv[i];
    if (opt == "--help" || opt == "-h") {
      usage();
      return 0;
    }
    if (opt == "--trust-proxy") {
      config.trust_proxy = true;
      continue;
    }
    if (i + 1 >= argc) {
      std::fprintf(stderr, "pack-web: %s needs a value\n", opt.c_str());
      usage();
      return 2;
    }
    const char* value = argv[++i];
    long n = 0;
    auto need = [&](long min, long max) {
      if (number(value, min, max, &n)) return true;
      std::fprintf(stderr, "pack-web: %s takes a number from %ld to %ld, not %s\n", opt.c_str(), min, max, value);
      return false;
    };
    auto& limits = config.sandbox.limits;
    if (opt == "--port") {
      if (!need(0, 65535)) return 2;
      config.port = static_cast<unsigned short>(n);
      have_port = true;
    } else if (opt == "--listen") {
      config.listen = value;
    } else if (opt == "--pack") {
      config.sandbox.pack_dir = value;
    } else if (opt == "--packs") {
      std::error_code ec;
      config.sandbox.packs_dir = std::filesystem::absolute(value, ec).string();
      if (ec || !std::filesystem::is_directory(config.sandbox.packs_dir, ec)) {
        std::fprintf(stderr, "pack-web: --packs names no directory: %s\n", value);
        return 2;
      }
    } else if (opt == "--screen") {
      std::string v = value;
      if (v != "text" && v != "pixels" && v != "sixel") {
        std::fprintf(stderr, "pack-web: --screen takes text, pixels or sixel, not %s\n", value);
        return 2;
      }
      config.sandbox.screen = v;
    } else if (opt == "--recordings") {
      config.recordings = value;
    } else if (opt == "--assets") {
      config.assets = value;
    } else if (opt == "--interpreter") {
      config.sandbox.interpreter = value;
    } else if (opt == "--sessions") {
      if (!need(1, 256)) return 2;
      limits.max_sessions = static_cast<int>(n);
    } else if (opt == "--idle") {
      if (!need(1, 86400)) return 2;
      limits.idle_seconds = static_cast<int>(n);
    } else if (opt == "--first-uid") {
      if (!need(1000, 4000000000L)) return 2;
      config.sandbox.first_uid = static_cast<uid_t>(n);
    } else if (opt == "--processes") {
      if (!need(4, 100000)) return 2;
      limits.processes = static_cast<rlim_t>(n);
    } else if (opt == "--memory") {
      if (!need(64, 1 << 20)) return 2;
      limits.memory_bytes = static_cast<rlim_t>(n) << 20;
    } else if (opt == "--cpu") {
      if (!need(10, 1 << 24)) return 2;
      limits.cpu_seconds = static_cast<rlim_t>(n);
    } else if (opt == "--file-size") {
      if (!need(1, 1 << 20)) return 2;
      limits.file_bytes = static_cast<rlim_t>(n) << 20;
    } else if (opt == "--drive-size") {
      if (!need(8, 1 << 20)) return 2;
      limits.drive_bytes = static_cast<uint64_t>(n) << 20;
    } else if (opt == "--drive-files") {
      if (!need(256, 1 << 24)) return 2;
      limits.drive_files = static_cast<uint64_t>(n);
    } else if (opt == "--drives") {
      config.sandbox.drives = value;
    } else if (opt == "--lifetime") {
      if (!need(10, 7 * 86400)) return 2;
      limits.lifetime_seconds = static_cast<int>(n);
    } else if (opt == "--per-client") {
      if (!need(1, 256)) return 2;
      limits.per_client = static_cast<int>(n);
    } else if (opt == "--connections") {
      if (!need(16, 1 << 20)) return 2;
      limits.connections = static_cast<int>(n);
    } else if (opt == "--client-connections") {
      if (!need(4, 1 << 20)) return 2;
      limits.client_connections = static_cast<int>(n);
    } else {
      std::fprintf(stderr, "pack-web: unknown option %s\n", opt.c_str());
      usage();
      return 2;
    }
  }
  if (!have_port) {
    usage();
    return 2;
  }
  if (access((config.sandbox.pack_dir + "/dravpack.exe").c_str(), R_OK) != 0) {
    std::fprintf(stderr, "pack-web: %s holds no installed pack (no dravpack.exe)\n",
                 config.sandbox.pack_dir.c_str());
    return 1;
  }
  if (access((config.assets + "/index.html").c_str(), R_OK) != 0 ||
      access((config.assets + "/xterm.js").c_str(), R_OK) != 0) {
    std::fprintf(stderr, "pack-web: the page's assets are missing from %s (build the target pack_web_assets)\n",
                 config.assets.c_str());
    return 1;
  }
  auto& limits = config.sandbox.limits;
  std::string why;
  if (geteuid() == 0 && !web::uids_clear_of_systemd(config.sandbox.first_uid, limits.max_sessions, &why)) {
    std::fprintf(stderr, "pack-web: %s; choose another --first-uid or fewer --sessions\n", why.c_str());
    return 2;
  }
  // Every connection is a file descriptor, and each session takes a few:
  // all the system allows, and no more connections than fit in it.
  struct rlimit files;
  if (getrlimit(RLIMIT_NOFILE, &files) == 0 && files.rlim_cur < files.rlim_max) {
    files.rlim_cur = files.rlim_max;
    setrlimit(RLIMIT_NOFILE, &files);
    getrlimit(RLIMIT_NOFILE, &files);
  }
  const long reserve = 64 + 16L * limits.max_sessions;
  if (static_cast<long>(files.rlim_cur) - reserve < limits.connections) {
    limits.connections = std::max(16L, static_cast<long>(files.rlim_cur) - reserve);
    std::fprintf(stderr, "pack-web: %lu file descriptors allowed: at most %d connections at once\n",
                 static_cast<unsigned long>(files.rlim_cur), limits.connections);
  }
  if (config.sandbox.drives.empty()) {
    const char* tmp = std::getenv("TMPDIR");
    config.sandbox.drives = std::string(tmp && *tmp ? tmp : "/tmp") + "/pack-web-drives";
  }
  int drives_lock = -1, removed = 0;
  std::string mount_note;
  if (!web::open_drives(&config.sandbox, &drives_lock, &removed, &mount_note, &why)) {
    std::fprintf(stderr, "pack-web: %s\n", why.c_str());
    return 1;
  }
  std::fprintf(stderr, "pack-web: drives in %s; removed %d left by an earlier server\n",
               config.sandbox.drives.c_str(), removed);
  if (!mount_note.empty()) std::fprintf(stderr, "pack-web: %s\n", mount_note.c_str());
  if (geteuid() == 0) {
    std::fprintf(stderr, "pack-web: sessions run as users %u to %u\n", unsigned(config.sandbox.first_uid),
                 unsigned(config.sandbox.first_uid + static_cast<uid_t>(config.sandbox.limits.max_sessions) - 1));
  } else {
    std::fprintf(stderr, "pack-web: not root, so every session runs as this user; per-session process limits share one count\n");
  }
  if (!web::bwrap_works(geteuid() == 0 ? config.sandbox.first_uid : getuid(), &why)) {
    if (!web::is_loopback(config.listen)) {
      std::fprintf(stderr, "pack-web: %s; without a sandbox the pack is served on loopback only\n", why.c_str());
      return 1;
    }
    std::fprintf(stderr, "pack-web: %s; serving on loopback only, without a sandbox\n", why.c_str());
    config.sandbox.use_bwrap = false;
  }
  return web::serve(config);
}
