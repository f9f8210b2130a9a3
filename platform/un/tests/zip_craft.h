// Hand-made ZIP volumes for the unpacker's tests: every field under the
// test's control, so hostile entries (devices, links, "../x") and damaged
// volumes can be written that no well-behaved archiver makes.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace craft {

struct Entry {
  std::string name;
  uint32_t mode;       // full st_mode: S_IFREG | 0644, S_IFLNK | 0777, ...
  std::string data;    // file bytes, or a link's target
};

// A stored (uncompressed) ZIP made on Unix, with the mode in the external
// attributes.
std::string zip(const std::vector<Entry>& entries);

struct Options {
  bool utf8_names = false;       // the ZIP UTF-8 flag (bit 11) on every entry
  bool deflate = false;          // deflated data instead of stored
  long long declared_size = -1;  // the uncompressed size the headers declare (-1: the real one)
};
std::string zip(const std::vector<Entry>& entries, const Options& options);

// Offset of an entry's data in the result of zip(), for damaging it.
std::size_t data_offset(const std::vector<Entry>& entries, std::size_t index);

void write_file(const std::string& path, const std::string& bytes);

}  // namespace craft
