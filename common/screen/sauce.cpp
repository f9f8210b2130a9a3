// Reading a SAUCE record and its comments from a file's last bytes.
#include "common/screen/sauce.h"

#include <cstring>

namespace sauce {
namespace {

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

int Record::width() const {
  if (data_type == 1 && file_type <= 2) return tinfo[0];  // ASCII, ANSi, ANSiMation
  if (data_type == 5) return file_type * 2;               // BinaryText: half the width in the file type
  if (data_type == 6) return tinfo[0];                    // XBin
  return 0;
}

int Record::height() const {
  if ((data_type == 1 && file_type <= 2) || data_type == 6) return tinfo[1];
  return 0;
}

std::string Record::shown_date() const {
  if (date.size() != 8) return date;
  for (char c : date)
    if (c < '0' || c > '9') return date;
  return date.substr(0, 4) + "-" + date.substr(4, 2) + "-" + date.substr(6, 2);
}

bool read(std::string_view file, Record& out, std::size_t* content_size) {
  if (file.size() < kSize) return false;
  const std::size_t at = file.size() - kSize;
  const auto* r = reinterpret_cast<const unsigned char*>(file.data() + at);
  if (std::memcmp(r, kId.data(), kId.size()) != 0) return false;
  out = Record{};
  out.title = trimmed(file.substr(at + kTitle, kTitleLength));
  out.author = trimmed(file.substr(at + kAuthor, kAuthorLength));
  out.group = trimmed(file.substr(at + kGroup, kGroupLength));
  out.date = trimmed(file.substr(at + kDate, kDateLength));
  out.file_size = static_cast<uint32_t>(r[kFileSize] | r[kFileSize + 1] << 8 | r[kFileSize + 2] << 16 | static_cast<uint32_t>(r[kFileSize + 3]) << 24);
  out.data_type = r[kDataType];
  out.file_type = r[kFileType];
  for (int i = 0; i < 4; ++i) out.tinfo[i] = word_at(r + kWidth + 2 * i);
  const int comments = r[kComments];
  out.flags = r[kFlags];
  out.font = trimmed(file.substr(at + kFont, kFontLength));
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

}  // namespace sauce
