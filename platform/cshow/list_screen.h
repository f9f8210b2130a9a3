// The viewer's list screen: a title, the pictures with a bar on the one
// chosen, the keys, and a status line.
#pragma once
#include <string>
#include <vector>

#include "picture_list.h"

namespace cshow {

constexpr int kListTop = 4;      // first list row
constexpr int kListRows = 18;    // rows 4..21

struct ListState {
  int selected = 0;
  int first = 0;                 // index shown on the first list row
  void move_to(int index, int count);
};

void draw_list_screen(const std::vector<ListedPicture>& pictures, const ListState& state,
                      const std::string& dos_dir, const std::string& status);

}  // namespace cshow
