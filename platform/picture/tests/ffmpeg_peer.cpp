#include "ffmpeg_peer.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace peer {

bool ffmpeg_decode(const std::string& path, const std::string& pix_fmt, std::vector<uint8_t>& out,
                   int frames) {
  std::string cmd = "ffmpeg -nostdin -v error -i '" + path + "' -fps_mode passthrough ";
  if (frames > 0) cmd += "-frames:v " + std::to_string(frames) + " ";
  cmd += "-f rawvideo -pix_fmt " + pix_fmt + " - 2>/dev/null";
  FILE* p = popen(cmd.c_str(), "r");
  if (!p) return false;
  out.clear();
  char buf[65536];
  std::size_t n;
  while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.insert(out.end(), buf, buf + n);
  return pclose(p) == 0;
}

namespace {
struct Scratch {
  std::string path;
  Scratch() {
    char tmpl[] = "/tmp/pack-picture-XXXXXX";
    path = mkdtemp(tmpl);
  }
  ~Scratch() {
    if (std::getenv("PACK_KEEP_SCRATCH")) return;
    std::error_code ec;
    std::filesystem::remove_all(path, ec);
  }
};
}  // namespace

std::string scratch_dir() {
  static Scratch s;
  return s.path;
}

std::string write_scratch(const std::string& name, const std::vector<uint8_t>& bytes) {
  std::string p = scratch_dir() + "/" + name;
  std::ofstream(p, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  return p;
}

}  // namespace peer
