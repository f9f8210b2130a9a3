// The scroll position of a text longer than its window: which line is on
// top, moved by the keys of the statement viewer. Pure logic, no screen.
#pragma once
#include <string_view>
#include <vector>

namespace state_viewer {

// The lines of a text separated by LF (a CR before the LF is dropped; a
// last line without LF counts).
std::vector<std::string_view> split_lines(std::string_view text);

enum class Scroll { LineUp, LineDown, PageUp, PageDown, Top, Bottom };

class TextScroller {
 public:
  TextScroller(int line_count, int window_rows) : lines_(line_count), rows_(window_rows) {}
  int top() const { return top_; }
  int last_top() const { return lines_ > rows_ ? lines_ - rows_ : 0; }
  // Gives false when the position stays as it was.
  bool apply(Scroll s);

 private:
  int lines_, rows_;
  int top_ = 0;
};

}  // namespace state_viewer
