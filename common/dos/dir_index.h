// One host directory read once: its names, found without regard to case in
// constant time. A command that works on many files of one directory (a
// wildcard "ren" or "copy") reads it through this instead of once a file,
// and tells it of the names it adds and removes as it goes. The directory
// is read only when a command needs more than names that are there as
// written: until then the disk itself answers.
#pragma once
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace dos {

class DirectoryIndex {
 public:
  // Opens the directory; ok() is false when it could not be opened. It is
  // read (without "." and "..") at the first need. One that may be
  // searched but not read gives no names.
  explicit DirectoryIndex(const std::string& host_dir);
  ~DirectoryIndex();
  DirectoryIndex(const DirectoryIndex&) = delete;
  DirectoryIndex& operator=(const DirectoryIndex&) = delete;

  bool ok() const { return fd_ >= 0; }
  // The open directory, for the *at calls on its names.
  int fd() const { return fd_; }
  const std::string& host_dir() const { return host_dir_; }

  // The entry that a DOS name means: the name in exactly that case if there
  // is one, else the first entry read that differs only in case; empty if
  // none (what dos::find_entry gives, without reading the directory again).
  // A name there as written is found without reading the directory.
  std::string find(std::string_view name) const;

  struct Entry {
    std::string name;
    unsigned char type;  // d_type as read: DT_REG, DT_DIR, DT_LNK, DT_UNKNOWN...
    bool removed;        // told removed since: skip it
  };
  // Every entry, in the order read and then added.
  const std::vector<Entry>& entries() const;

  // Keeps the index true after a change made on the disk.
  void added(const std::string& name, unsigned char type);
  void removed(std::string_view name);

 private:
  static std::string fold(std::string_view name);
  void read() const;  // the directory's names, once
  void index() const;  // the folded names of what was read, at the first need
  void add(const std::string& name, unsigned char type) const;
  std::string host_dir_;
  int fd_ = -1;
  mutable bool read_ = false;
  mutable bool indexed_ = false;
  mutable std::vector<Entry> entries_;
  // Upper-case name to the positions in entries_ of the names that fold to
  // it, in the order read (usually one).
  mutable std::unordered_map<std::string, std::vector<std::size_t>> by_folded_;
};

}  // namespace dos
