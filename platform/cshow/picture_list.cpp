#include "picture_list.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "gif_scan.h"

namespace cshow {
namespace {

std::string lower(std::string s) {
  for (char& c : s) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
  return s;
}

void describe(ListedPicture& p) {
  std::ifstream in(p.path, std::ios::binary);
  if (!in) {
    p.problem = "cannot be read";
    return;
  }
  std::vector<uint8_t> data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  picture::GifInfo info;
  std::string error;
  if (!picture::scan_gif(data, info, error)) {
    p.problem = error;
    return;
  }
  p.width = info.width;
  p.height = info.height;
  p.colours = info.colours;
  p.frames = info.frames;
}

}  // namespace

std::vector<ListedPicture> list_pictures(const std::string& host_dir) {
  std::vector<ListedPicture> list;
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator(host_dir, ec)) {
    const std::string name = entry.path().filename().string();
    if (name.size() < 5 || lower(name.substr(name.size() - 4)) != ".gif") continue;
    std::error_code type_ec;
    if (!entry.is_regular_file(type_ec)) continue;
    ListedPicture p;
    p.name = name;
    p.path = entry.path().string();
    list.push_back(p);
  }
  std::sort(list.begin(), list.end(), [](const ListedPicture& a, const ListedPicture& b) {
    const std::string la = lower(a.name), lb = lower(b.name);
    return la != lb ? la < lb : a.name < b.name;
  });
  for (ListedPicture& p : list) describe(p);
  return list;
}

std::string list_line(const ListedPicture& p) {
  char line[160];
  std::string name = p.name.size() > 20 ? p.name.substr(0, 19) + "~" : p.name;
  if (!p.showable()) {
    std::string problem = p.problem.size() > 52 ? p.problem.substr(0, 52) : p.problem;
    std::snprintf(line, sizeof line, "%-20s  %-52s", name.c_str(), problem.c_str());
  } else {
    char size[24], frames[16];
    std::snprintf(size, sizeof size, "%d x %d", p.width, p.height);
    if (p.frames > 1) std::snprintf(frames, sizeof frames, "%d", p.frames); else std::snprintf(frames, sizeof frames, "-");
    std::snprintf(line, sizeof line, "%-20s  %-14s  %7d  %7s", name.c_str(), size, p.colours, frames);
  }
  std::string s = line;
  s.resize(76, ' ');
  return s;
}

}  // namespace cshow
