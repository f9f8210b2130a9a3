// The viewer's list screen: a title, the pictures with a bar on the one
// chosen, the keys, and a status line.
#pragma once
#include <cstdint>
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
  // The list's movement keys (arrows, PgUp, PgDn, Home, End): true when
  // `key` was one of them and the bar has moved.
  bool move_by_key(int key, int count);
};

// Text at (row, col) in `attr`, through the console's glyphs; and a text
// cut or padded with blanks to `n` characters: for the list screens.
void text_at(int row, int col, uint8_t attr, const std::string& text);
std::string padded(std::string s, std::size_t n);

void draw_list_screen(const std::vector<ListedPicture>& pictures, const ListState& state,
                      const std::string& dos_dir, const std::string& status);

}  // namespace cshow
