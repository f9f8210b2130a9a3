// The SAUCE record at the end of an art file: 128 bytes beginning "SAUCE00",
// after a DOS end-of-file byte, with an optional block of 64-byte comment
// lines ("COMNT") in front of it. Texts are code page 437, padded with
// spaces or zeros; here they come trimmed.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace packview {

struct Sauce {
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
bool read_sauce(std::string_view file, Sauce& out, std::size_t* content_size = nullptr);

}  // namespace packview
