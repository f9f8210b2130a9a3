// Opening a pack: the ZIP unpacked by the unpacker's own code (its gate
// refuses absolute paths, "..", links and devices), then every file looked
// at once: its first bytes for the kind, its last for SAUCE.
#include "pack_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "unpack.h"

namespace packview {
namespace fs = std::filesystem;
namespace {

std::string upper(std::string s) {
  for (char& c : s)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return s;
}

std::string extension(const std::string& name) {
  const std::size_t slash = name.find_last_of("/\\");
  const std::size_t dot = name.rfind('.');
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return "";
  return upper(name.substr(dot + 1));
}

std::string base_name(const std::string& name) {
  const std::size_t slash = name.find_last_of("/\\");
  return upper(slash == std::string::npos ? name : name.substr(slash + 1));
}

bool one_of(const std::string& ext, std::initializer_list<const char*> list) {
  for (const char* e : list)
    if (ext == e) return true;
  return false;
}

// The first bytes (for the kind) and the whole file when it is small
// enough to be art (for SAUCE); a module or GIF gives only its head.
struct Look {
  std::string head;
  std::string tail;  // the last 128 + comment bytes, or the whole file
  unsigned long long size = 0;
  bool read = false;
};

Look look_at(const std::string& host) {
  Look l;
  const int fd = ::open(host.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
  if (fd < 0) return l;
  struct stat st;
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return l;
  }
  l.size = static_cast<unsigned long long>(st.st_size);
  l.head.resize(2048);
  const ssize_t n = pread(fd, l.head.data(), l.head.size(), 0);
  l.head.resize(n > 0 ? static_cast<std::size_t>(n) : 0);
  // SAUCE: 128 bytes, and up to 255 comment lines of 64 in front.
  const std::size_t want = static_cast<std::size_t>(std::min<unsigned long long>(l.size, 128 + 5 + 255 * 64));
  l.tail.resize(want);
  const ssize_t m = pread(fd, l.tail.data(), want, static_cast<off_t>(l.size - want));
  l.tail.resize(m > 0 ? static_cast<std::size_t>(m) : 0);
  ::close(fd);
  l.read = true;
  return l;
}

bool is_zip(std::string_view head) {
  return head.size() >= 4 && head[0] == 'P' && head[1] == 'K' &&
         ((head[2] == 3 && head[3] == 4) || (head[2] == 5 && head[3] == 6));
}

// Every file below `dir` in name order, as "a/b" relative paths.
void walk(const fs::path& dir, const std::string& prefix, std::vector<std::string>& out) {
  std::error_code ec;
  std::vector<fs::directory_entry> list;
  for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) list.push_back(*it);
  std::sort(list.begin(), list.end(), [](const auto& a, const auto& b) { return a.path().filename() < b.path().filename(); });
  for (const auto& e : list) {
    const std::string name = prefix + e.path().filename().string();
    if (e.is_symlink(ec)) continue;  // a pack's directory shows its own files only
    if (e.is_directory(ec)) walk(e.path(), name + "/", out);
    else if (e.is_regular_file(ec)) out.push_back(name);
  }
}

// What the unpacker did with each entry, in the archive's order.
class Collector final : public un::Reporter {
 public:
  struct Item {
    std::string name;
    std::string problem;
  };
  std::vector<Item> items;
  void unpacked(std::string_view name) override { items.push_back({std::string(name), ""}); }
  void refused(std::string_view name, un::Verdict why, std::string_view) override {
    items.push_back({std::string(name), "refused: " + std::string(un::verdict_text(why))});
  }
  void failed(std::string_view name, std::string_view why) override {
    items.push_back({std::string(name), "damaged: " + std::string(why)});
  }
};

class Opener {
 public:
  Opener(Pack& pack) : pack_(pack) {}

  // Unpacks `zip` into a directory of its own; false with `why` when it is
  // not a ZIP at all.
  bool add_zip(const std::string& zip, const std::string& prefix, int depth, std::string& why) {
    if (!ensure_work_dir(why)) return false;
    const std::string dest = pack_.work_dir + "/" + std::to_string(next_dir_++);
    if (::mkdir(dest.c_str(), 0700) != 0) {
      why = "cannot make a directory to open it in";
      return false;
    }
    Collector got;
    const un::Outcome o = un::unpack_volume(zip, dest, got);
    if (o.status == un::Status::NotAVolume || o.status == un::Status::VolumeMissing) {
      why = "not a ZIP";
      return false;
    }
    if (o.status == un::Status::NoRoom) {
      why = "no room to open it";
      return false;
    }
    for (const Collector::Item& item : got.items) {
      if (pack_.entries.size() >= kMaxEntries) break;
      add_file(prefix + item.name, item.problem.empty() ? dest + "/" + item.name : "", depth, item.problem);
    }
    if (o.status == un::Status::Broken) {
      Entry e;
      e.name = prefix + "(the rest)";
      e.depth = depth;
      e.problem = "damaged: the archive breaks off" + (o.detail.empty() ? "" : " (" + o.detail + ")");
      pack_.entries.push_back(e);
    }
    return true;
  }

  void add_directory(const std::string& dir) {
    std::vector<std::string> names;
    walk(dir, "", names);
    for (const std::string& n : names) {
      if (pack_.entries.size() >= kMaxEntries) break;
      add_file(n, dir + "/" + n, 0, "");
    }
  }

 private:
  bool ensure_work_dir(std::string& why) {
    if (!pack_.work_dir.empty()) return true;
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/packview-XXXXXX";
    if (!mkdtemp(pattern.data())) {
      why = std::string("cannot make a private directory: ") + std::strerror(errno);
      return false;
    }
    pack_.work_dir = pattern;
    return true;
  }

  void add_file(const std::string& name, const std::string& host, int depth, const std::string& problem) {
    Entry e;
    e.name = name;
    e.host = host;
    e.depth = depth;
    e.problem = problem;
    if (host.empty()) e.kind = kind_of(name, "", nullptr);
    if (!host.empty()) {
      const Look l = look_at(host);
      if (!l.read) {
        e.problem = "cannot be read";
      } else {
        e.size = l.size;
        std::string kind_problem;
        e.kind = kind_of(name, l.head, &kind_problem);
        if (e.problem.empty()) e.problem = kind_problem;
        e.has_sauce = sauce::read(l.tail, e.sauce);
      }
    }
    const std::size_t index = pack_.entries.size();
    pack_.entries.push_back(e);
    const std::string base = base_name(name);
    if (e.problem.empty() && depth == 0) {
      if (base == "FILE_ID.DIZ") pack_.card = static_cast<int>(index);
      else if (pack_.card < 0 && extension(name) == "NFO") pack_.card = static_cast<int>(index);
    }
    if (e.kind == Kind::Archive && e.problem.empty()) {
      if (depth + 1 >= kMaxDepth) {
        pack_.entries[index].problem = "nested too deep";
        return;
      }
      std::string why;
      if (!add_zip(host, name + "/", depth + 1, why)) pack_.entries[index].problem = why;
    }
  }

  Pack& pack_;
  int next_dir_ = 0;
};

}  // namespace

const char* kind_name(Kind k) {
  switch (k) {
    case Kind::Picture: return "ANSI";
    case Kind::Text: return "Text";
    case Kind::Gif: return "GIF";
    case Kind::Animation: return "Anim";
    case Kind::Module: return "Mod";
    case Kind::Archive: return "ZIP";
    case Kind::Other: break;
  }
  return "Other";
}

Kind kind_of(const std::string& name, std::string_view head, std::string* problem) {
  const std::string ext = extension(name);
  auto says = [&](Kind k, bool really, const char* what) {
    if (!really && problem) *problem = what;
    return k;
  };
  const bool gif = head.substr(0, 4) == "GIF8";
  const bool flic_any = head.size() >= 6 && static_cast<uint8_t>(head[5]) == 0xAF &&
                        (static_cast<uint8_t>(head[4]) == 0x11 || static_cast<uint8_t>(head[4]) == 0x12);
  if (ext == "GIF") return says(Kind::Gif, gif, "not a GIF");
  if (ext == "FLI" || ext == "FLC") return says(Kind::Animation, flic_any, "not an animation");
  if (ext == "ZIP") return says(Kind::Archive, is_zip(head), "not a ZIP");
  if (gif) return Kind::Gif;
  if (flic_any) return Kind::Animation;
  if (is_zip(head)) return Kind::Archive;
  if (one_of(ext, {"MOD", "S3M", "XM", "IT", "MTM", "669", "STM", "MED", "OKT", "ULT", "FAR", "PTM", "AMF", "DSM", "UMX", "MPTM"}))
    return Kind::Module;
  if (one_of(ext, {"ANS", "ICE", "ASC", "BIN", "ADF", "XB", "DRK", "LIT", "CIA", "IMP", "ART", "MEM"})) return Kind::Picture;
  if (one_of(ext, {"NFO", "TXT", "DOC", "1ST", "ME", "DIZ", "LST", "BBS"})) return Kind::Text;
  // No telling name: text with escape sequences is a picture.
  if (head.find("\x1B[") != std::string_view::npos) return Kind::Picture;
  return Kind::Other;
}

Pack::~Pack() {
  if (work_dir.empty()) return;
  std::error_code ec;
  fs::remove_all(work_dir, ec);
}

std::unique_ptr<Pack> open_pack(const std::string& path, std::string& error) {
  std::error_code ec;
  const fs::file_status st = fs::status(path, ec);
  if (ec || !fs::exists(st)) {
    error = path + ": no such file or directory";
    return nullptr;
  }
  auto pack = std::make_unique<Pack>();
  fs::path p = fs::absolute(path, ec);
  pack->title = p.filename().empty() ? p.parent_path().filename().string() : p.filename().string();
  Opener opener(*pack);
  if (fs::is_directory(st)) {
    opener.add_directory(p.string());
    return pack;
  }
  std::string why;
  if (!opener.add_zip(p.string(), "", 0, why)) {
    error = path + ": " + why;
    return nullptr;
  }
  return pack;
}

}  // namespace packview
