// Reading a SAUCE record and its comments from a file's last bytes.
#include "sauce_record.h"

#include <cstring>

namespace packview {
namespace {

constexpr std::size_t kRecord = 128;
constexpr std::size_t kCommentLine = 64;

std::string trimmed(std::string_view field) {
  std::size_t end = field.size();
  while (end > 0 && (field[end - 1] == ' ' || field[end - 1] == '\0')) --end;
  std::size_t start = 0;
  while (start < end && field[start] == ' ') ++start;
  std::string out(field.substr(start, end - start));
  // A zero inside a field ends it.
  const std::size_t zero = out.find('\0');
  if (zero != std::string::npos) out.resize(zero);
  return out;
}

uint16_t word_at(const unsigned char* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }

}  // namespace

int Sauce::width() const {
  if (data_type == 1 && file_type <= 2) return tinfo[0];  // ASCII, ANSi, ANSiMation
  if (data_type == 5) return file_type * 2;               // BinaryText: half the width in the file type
  if (data_type == 6) return tinfo[0];                    // XBin
  return 0;
}

int Sauce::height() const {
  if ((data_type == 1 && file_type <= 2) || data_type == 6) return tinfo[1];
  return 0;
}

std::string Sauce::shown_date() const {
  if (date.size() != 8) return date;
  for (char c : date)
    if (c < '0' || c > '9') return date;
  return date.substr(0, 4) + "-" + date.substr(4, 2) + "-" + date.substr(6, 2);
}

bool read_sauce(std::string_view file, Sauce& out, std::size_t* content_size) {
  if (file.size() < kRecord) return false;
  const std::size_t at = file.size() - kRecord;
  const auto* r = reinterpret_cast<const unsigned char*>(file.data() + at);
  if (std::memcmp(r, "SAUCE00", 7) != 0) return false;
  out = Sauce{};
  out.title = trimmed(file.substr(at + 7, 35));
  out.author = trimmed(file.substr(at + 42, 20));
  out.group = trimmed(file.substr(at + 62, 20));
  out.date = trimmed(file.substr(at + 82, 8));
  out.file_size = static_cast<uint32_t>(r[90] | r[91] << 8 | r[92] << 16 | static_cast<uint32_t>(r[93]) << 24);
  out.data_type = r[94];
  out.file_type = r[95];
  for (int i = 0; i < 4; ++i) out.tinfo[i] = word_at(r + 96 + 2 * i);
  const int comments = r[104];
  out.flags = r[105];
  out.font = trimmed(file.substr(at + 106, 22));
  std::size_t end = at;
  const std::size_t block = 5 + kCommentLine * static_cast<std::size_t>(comments);
  if (comments > 0 && at >= block && file.substr(at - block, 5) == "COMNT") {
    for (int i = 0; i < comments; ++i)
      out.comments.push_back(trimmed(file.substr(at - block + 5 + kCommentLine * i, kCommentLine)));
    end = at - block;
  }
  if (end > 0 && file[end - 1] == '\x1A') --end;
  if (content_size) *content_size = end;
  return true;
}

}  // namespace packview
