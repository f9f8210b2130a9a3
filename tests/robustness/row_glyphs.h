// The glyphs of a row captured from the terminal (the robustness tests'
// terminal is the harness's tmux pane, tmux.h).
#pragma once
#include <string>
#include <vector>

namespace robust {

// The glyphs of one captured row (UTF-8 characters), so that columns count
// as the terminal counts them.
std::vector<std::string> glyphs(const std::string& row);

}  // namespace robust
