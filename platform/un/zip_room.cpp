// The central directory of a ZIP volume, read for its sizes and names (see
// zip_room.h). Layouts from the ZIP format's own description: the end
// record (signature 0x06054b50) names the directory's size and place; each
// directory entry (0x02014b50) is 46 bytes, then its name, extra field and
// comment.
#include "zip_room.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <string_view>
#include <utility>
#include <vector>

namespace un {
namespace {

constexpr std::size_t kEndSize = 22;
constexpr std::size_t kEntrySize = 46;
constexpr std::uint64_t kMostDirectory = 256ull << 20;  // a larger list is measured entry by entry

std::uint32_t get16(const unsigned char* p) { return p[0] | p[1] << 8; }
std::uint32_t get32(const unsigned char* p) {
  return p[0] | p[1] << 8 | p[2] << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}
std::uint64_t get64(const unsigned char* p) { return get32(p) | static_cast<std::uint64_t>(get32(p + 4)) << 32; }

bool read_at(int fd, unsigned char* to, std::size_t n, off_t at) {
  while (n > 0) {
    ssize_t r = pread(fd, to, n, at);
    if (r <= 0) return false;
    to += r;
    n -= static_cast<std::size_t>(r);
    at += r;
  }
  return true;
}

std::uint64_t hash_of(std::string_view s) {
  std::uint64_t h = std::hash<std::string_view>{}(s);
  return h;
}

// Whether a name is written so plainly that its components are its
// slash-separated parts as they stand: ASCII only (no code page or UTF-8
// letters to fold), no backslashes, no empty, "." or ".." parts.
bool plain_name(std::string_view name, bool utf8_flag) {
  if (utf8_flag || name.empty() || name[0] == '/') return false;
  for (unsigned char c : name)
    if (c >= 0x80 || c == '\\' || c < 0x20) return false;
  std::size_t at = 0;
  while (at < name.size()) {
    std::size_t slash = name.find('/', at);
    std::string_view part = name.substr(at, slash == std::string_view::npos ? std::string_view::npos : slash - at);
    if (part.empty() ? slash != std::string_view::npos : part == "." || part == "..") return false;
    if (slash == std::string_view::npos) break;
    at = slash + 1;
  }
  return true;
}

struct Fd {
  int fd;
  ~Fd() { if (fd >= 0) ::close(fd); }
};

}  // namespace

std::optional<CentralDirectory> read_central_directory(const std::string& volume, std::uint64_t block) {
  Fd f{::open(volume.c_str(), O_RDONLY | O_CLOEXEC)};
  struct stat st;
  if (f.fd < 0 || fstat(f.fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size < static_cast<off_t>(kEndSize)) return {};
  const std::uint64_t size = static_cast<std::uint64_t>(st.st_size);
  // The end record, after which only its comment (at most 65,535 bytes) comes.
  const std::size_t tail = static_cast<std::size_t>(std::min<std::uint64_t>(size, kEndSize + 65535));
  std::vector<unsigned char> end(tail);
  if (!read_at(f.fd, end.data(), tail, static_cast<off_t>(size - tail))) return {};
  std::size_t at = tail - kEndSize + 1;
  const unsigned char* record = nullptr;
  while (at-- > 0) {
    const unsigned char* p = end.data() + at;
    if (get32(p) == 0x06054b50 && at + kEndSize + get16(p + 20) == tail) { record = p; break; }
  }
  if (!record) return {};
  // One disk only. A volume of more than 65,535 entries (or a list past
  // 4 GB) has ZIP64's end record too, found by the locator just before
  // this one, with the same fields in 64 bits.
  std::uint64_t count = get16(record + 10), list_size = get32(record + 12), list_at = get32(record + 16);
  if (get16(record + 4) != 0 || get16(record + 6) != 0 || get16(record + 8) != count) return {};
  if (count == 0xFFFF || list_size == 0xFFFFFFFF || list_at == 0xFFFFFFFF) {
    const std::size_t locator_at = static_cast<std::size_t>(record - end.data());
    if (locator_at < 20) return {};
    const unsigned char* locator = record - 20;
    const std::uint64_t record64_at = get64(locator + 8);
    unsigned char record64[56];
    if (get32(locator) != 0x07064b50 || get32(locator + 4) != 0 || record64_at + sizeof record64 > size ||
        !read_at(f.fd, record64, sizeof record64, static_cast<off_t>(record64_at)) || get32(record64) != 0x06064b50 ||
        get32(record64 + 16) != 0 || get32(record64 + 20) != 0 || get64(record64 + 24) != get64(record64 + 32))
      return {};
    count = get64(record64 + 32);
    list_size = get64(record64 + 40);
    list_at = get64(record64 + 48);
  }
  if (list_size > kMostDirectory || list_at + list_size > size || count > list_size / kEntrySize) return {};
  CentralDirectory out;
  bool plain = true;
  // Every path and every directory above it, as the hash of its folded
  // form and the hash of its spelling, in one word each: one folded form
  // with two spellings is a clash.
  std::vector<std::uint64_t> spellings;
  spellings.reserve(count);
  // The list is read a window at a time: an entry that runs past the
  // window's end moves to its front before the next read.
  constexpr std::size_t kWindow = 1 << 18;
  std::vector<unsigned char> window(kWindow);
  std::size_t have = 0, pos = 0;
  std::uint64_t next_read = list_at, list_end = list_at + list_size;
  auto entry_bytes = [&](std::size_t n) {
    if (have - pos >= n) return true;
    if (n > kWindow) return false;
    std::memmove(window.data(), window.data() + pos, have - pos);
    have -= pos;
    pos = 0;
    const std::size_t more = static_cast<std::size_t>(std::min<std::uint64_t>(kWindow - have, list_end - next_read));
    if (!read_at(f.fd, window.data() + have, more, static_cast<off_t>(next_read))) return false;
    have += more;
    next_read += more;
    return have >= n;
  };
  for (std::uint64_t i = 0; i < count; ++i) {
    if (!entry_bytes(kEntrySize)) return {};
    const unsigned char* e = window.data() + pos;
    if (get32(e) != 0x02014b50) return {};
    const std::uint32_t declared = get32(e + 24), name_length = get16(e + 28);
    const std::size_t whole = kEntrySize + name_length + get16(e + 30) + get16(e + 32);
    if (name_length == 0 || !entry_bytes(whole)) return {};
    e = window.data() + pos;  // the window may have moved
    std::uint64_t size_declared = declared;
    if (declared == 0xFFFFFFFF) {
      // The size is in the ZIP64 extra field (id 1), its first value.
      const unsigned char* x = e + kEntrySize + name_length;
      const unsigned char* x_end = x + get16(e + 30);
      bool found = false;
      while (x + 4 <= x_end && !found) {
        const std::uint32_t id = get16(x), length = get16(x + 2);
        if (x + 4 + length > x_end) break;
        if (id == 1 && length >= 8) { size_declared = get64(x + 4); found = true; }
        x += 4 + length;
      }
      if (!found) return {};
    }
    const std::string_view name(reinterpret_cast<const char*>(e + kEntrySize), name_length);
    const bool directory = name.back() == '/';
    if (!directory) out.most_room += block == 0 ? size_declared : (size_declared + block - 1) / block * block;
    plain = plain && plain_name(name, get16(e + 8) & 0x800);
    if (plain) {
      std::string folded(name);
      for (char& c : folded) c = c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c;
      for (std::size_t cut = 0; cut != std::string_view::npos;) {
        cut = name.find('/', cut + 1);
        std::size_t length = cut == std::string_view::npos ? name.size() : cut;
        spellings.push_back(hash_of(std::string_view(folded).substr(0, length)) << 32 |
                            (hash_of(name.substr(0, length)) & 0xFFFFFFFF));
      }
    }
    pos += whole;
  }
  if (plain) {
    std::sort(spellings.begin(), spellings.end());
    out.names_may_clash = false;
    for (std::size_t i = 1; i < spellings.size(); ++i)
      if (spellings[i] >> 32 == spellings[i - 1] >> 32 && spellings[i] != spellings[i - 1]) out.names_may_clash = true;
  }
  return out;
}

}  // namespace un
