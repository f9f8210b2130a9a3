// The gate of the unpacker: the type is checked first (a link is refused
// whatever its name), then the name, component by component.
#include "entry_check.h"

#include "entry_name.h"

namespace un {

namespace {

bool is_separator(char c) { return c == '/' || c == '\\'; }

bool has_drive_prefix(std::string_view name) {
  return name.size() >= 2 && name[1] == ':' &&
         ((name[0] >= 'A' && name[0] <= 'Z') || (name[0] >= 'a' && name[0] <= 'z'));
}

}  // namespace

Checked check_entry(std::string_view name, EntryKind kind) {
  Checked out;
  switch (kind) {
    case EntryKind::File:
    case EntryKind::Directory:
      break;
    case EntryKind::Symlink:
    case EntryKind::Hardlink:
      out.verdict = Verdict::Link;
      return out;
    default:
      out.verdict = Verdict::NotPlain;
      return out;
  }
  if (has_control_bytes(name)) {
    out.verdict = Verdict::ControlBytes;
    return out;
  }
  if (!name.empty() && (is_separator(name[0]) || has_drive_prefix(name))) {
    out.verdict = Verdict::AbsolutePath;
    return out;
  }
  std::size_t start = 0;
  while (start <= name.size()) {
    std::size_t end = start;
    while (end < name.size() && !is_separator(name[end])) ++end;
    std::string_view part = name.substr(start, end - start);
    if (part == "..") {
      out.verdict = Verdict::ParentStep;
      out.parts.clear();
      return out;
    }
    if (!part.empty() && part != ".") out.parts.emplace_back(part);
    start = end + 1;
  }
  if (out.parts.empty()) out.verdict = Verdict::EmptyName;
  return out;
}

std::string_view verdict_text(Verdict v) {
  switch (v) {
    case Verdict::Accept: return "accepted";
    case Verdict::EmptyName: return "it has no name";
    case Verdict::AbsolutePath: return "its path is absolute";
    case Verdict::ParentStep: return "its path climbs out with \"..\"";
    case Verdict::Link: return "it is a link";
    case Verdict::NotPlain: return "it is neither a plain file nor a directory";
    case Verdict::ControlBytes: return "its name holds control characters";
    case Verdict::NotInCodePage: return "its name holds characters DOS cannot write";
  }
  return "refused";
}

}  // namespace un
