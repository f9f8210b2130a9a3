#include "text_scroller.h"

#include <algorithm>

namespace state_viewer {

std::vector<std::string_view> split_lines(std::string_view text) {
  std::vector<std::string_view> lines;
  while (!text.empty()) {
    std::size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    lines.push_back(line);
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
  return lines;
}

bool TextScroller::apply(Scroll s) {
  const int before = top_;
  switch (s) {
    case Scroll::LineUp: top_ -= 1; break;
    case Scroll::LineDown: top_ += 1; break;
    case Scroll::PageUp: top_ -= rows_; break;
    case Scroll::PageDown: top_ += rows_; break;
    case Scroll::Top: top_ = 0; break;
    case Scroll::Bottom: top_ = last_top(); break;
  }
  top_ = std::clamp(top_, 0, last_top());
  return top_ != before;
}

}  // namespace state_viewer
