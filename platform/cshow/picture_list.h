// The GIF pictures of a directory as the viewer lists them: name, size in
// pixels, colours and frames, read from each file's block structure without
// decoding it. A file that is not a whole GIF stays in the list with what is
// wrong with it.
#pragma once
#include <string>
#include <vector>

namespace cshow {

struct ListedPicture {
  std::string name;       // as in the directory
  std::string path;       // host path
  int width = 0, height = 0;
  int colours = 0;
  int frames = 0;
  std::string problem;    // empty when the file can be shown
  bool showable() const { return problem.empty(); }
};

// Files whose name ends in ".gif" (any case), sorted by name without regard
// to case.
std::vector<ListedPicture> list_pictures(const std::string& host_dir);

// One line of the list, 76 characters: name, size, colours, frames.
std::string list_line(const ListedPicture& p);

}  // namespace cshow
