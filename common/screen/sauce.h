// The SAUCE record that ends an ANSI picture: 128 bytes after the
// end-of-file byte 26, naming picture and artist and declaring how the
// picture wants to be shown. Its layout is here once, for the writer of the
// demo's pictures, the interpreter's "type", packview and the tests.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

namespace sauce {

constexpr std::size_t kSize = 128;
constexpr std::string_view kId = "SAUCE00";  // offset 0
constexpr std::size_t kTitle = 7, kTitleLength = 35;
constexpr std::size_t kAuthor = 42, kAuthorLength = 20;
constexpr std::size_t kGroup = 62, kGroupLength = 20;
constexpr std::size_t kDate = 82, kDateLength = 8;  // CCYYMMDD
constexpr std::size_t kFileSize = 90;               // 4 bytes, little-endian
constexpr std::size_t kDataType = 94;               // 1: character
constexpr std::size_t kFileType = 95;               // with character data, 1: ANSi, 2: ANSiMation
constexpr std::size_t kWidth = 96;                  // tinfo1, 2 bytes: columns
constexpr std::size_t kLines = 98;                  // tinfo2, 2 bytes: rows
constexpr std::size_t kComments = 104;              // lines of the comment block
constexpr std::size_t kFlags = 105;                 // bit 0 iCE colours, bits 1-2 letter spacing
constexpr std::size_t kFont = 106, kFontLength = 22;

constexpr unsigned char kCharacterData = 1;
constexpr unsigned char kAnsi = 1, kAnsiMation = 2;
constexpr unsigned char kIceColours = 1;
constexpr unsigned char kNineDots = 2 << 1;  // letter spacing 2: 9 pixels

// What a picture's record declares for its display.
struct Flags {
  bool ice = false;        // the blink bit means a bright background
  bool nine_dots = false;  // cells 9 pixels wide
};

// The flags of a record (kSize bytes); none unless it is a SAUCE record of
// an ANSI picture.
inline Flags read_flags(const unsigned char* record) {
  Flags f;
  if (std::memcmp(record, kId.data(), kId.size()) != 0) return f;
  if (record[kDataType] != kCharacterData || (record[kFileType] != kAnsi && record[kFileType] != kAnsiMation))
    return f;
  f.ice = record[kFlags] & kIceColours;
  f.nine_dots = (record[kFlags] >> 1 & 3) == 2;
  return f;
}

// An empty record of an ANSI picture with these flag bits, the id and the
// kind set: the caller fills in what else it names.
inline std::string ansi_record(unsigned char flags = 0) {
  std::string r(kSize, '\0');
  r.replace(0, kId.size(), kId);
  r[kDataType] = static_cast<char>(kCharacterData);
  r[kFileType] = static_cast<char>(kAnsi);
  r[kFlags] = static_cast<char>(flags);
  return r;
}

// The whole record, for a viewer: its texts in code page 437, trimmed of
// their padding, and the comment lines (a "COMNT" block of 64-byte lines
// in front of the record).
struct Record {
  std::string title, author, group;
  std::string date;        // "CCYYMMDD" as written
  uint32_t file_size = 0;  // as the record says
  uint8_t data_type = 0, file_type = 0;
  uint16_t tinfo[4] = {};
  uint8_t flags = 0;
  std::string font;        // TInfoS: "IBM VGA", "IBM VGA50", "Amiga Topaz 1"...
  std::vector<std::string> comments;

  // Character art (ASCII, ANSI, ANSiMation) and BinaryText/XBin say their
  // width and height in TInfo1 and TInfo2.
  bool character() const { return data_type == 1; }
  int width() const;   // columns, 0 when not said
  int height() const;  // rows, 0 when not said
  bool ice() const { return (data_type == 1 || data_type == 5) && (flags & 1); }
  bool nine_dots() const { return (data_type == 1 || data_type == 5) && ((flags >> 1) & 3) == 2; }
  // "1994-07-31" from the date, or the date as written when it is not one.
  std::string shown_date() const;
};

// The record of a file's bytes, if it has one. `content_size` is the
// length of the bytes before it (and before the comments and the EOF byte).
bool read(std::string_view file, Record& out, std::size_t* content_size = nullptr);

}  // namespace sauce
