// The statement viewer's screen: a title bar, 23 rows of the statement and
// a line with the keys and the position in the text.
#pragma once
#include <string_view>
#include <vector>

namespace state_viewer {

constexpr int kTextTop = 1;
constexpr int kTextRows = 23;

void draw_frame();
void draw_text(const std::vector<std::string_view>& lines, int top);

}  // namespace state_viewer
