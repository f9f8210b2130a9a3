// A pack opened for viewing: every file of a pack's ZIP (or directory), in
// the archive's order, nested ZIPs opened as folders, each with its kind,
// its SAUCE record and, where it cannot be shown, the reason. A ZIP is
// unpacked, through the unpacker's gate, into a private temporary
// directory (mode 0700) that goes when the Pack does; nothing of it is
// written anywhere else.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "common/screen/sauce.h"

namespace packview {

enum class Kind { Picture, Text, Gif, Animation, Module, Archive, Other };
// "ANSI", "Text", "GIF", "Anim", "Mod", "ZIP", "Other"
const char* kind_name(Kind k);

struct Entry {
  std::string name;     // its path in the pack, nested ZIPs as folders ("EXTRA.ZIP/LOGO.ANS")
  std::string host;     // where it lies on this machine (empty when it could not be had)
  int depth = 0;        // 0 for the pack's own files, 1 inside a nested ZIP...
  Kind kind = Kind::Other;
  unsigned long long size = 0;
  bool has_sauce = false;
  sauce::Record sauce;
  std::string problem;  // why it cannot be shown ("damaged", "not a ZIP"); empty when it can

  bool showable() const { return problem.empty() && !host.empty(); }
};

class Pack {
 public:
  ~Pack();
  std::string title;             // the ZIP's or the directory's name
  std::vector<Entry> entries;
  int card = -1;                 // FILE_ID.DIZ, else the first NFO; -1 for none
  std::string work_dir;          // the private directory, empty for a directory pack without ZIPs
};

// Nested ZIPs inside ZIPs are opened this deep; a ZIP that holds itself
// ends there ("nested too deep").
constexpr int kMaxDepth = 4;
constexpr std::size_t kMaxEntries = 20000;

// Opens a pack; null with `error` set when PATH is neither a directory nor
// a readable ZIP ("not a ZIP", "no such file").
std::unique_ptr<Pack> open_pack(const std::string& path, std::string& error);

// The kind of a file from its name and first bytes, and the problem when
// the two disagree ("not a GIF").
Kind kind_of(const std::string& name, std::string_view head, std::string* problem);

}  // namespace packview
