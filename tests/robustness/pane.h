// The robustness tests' terminal is the harness's tmux pane (tmux.h); here
// are the shell helpers around it and the glyphs of a captured row.
#pragma once
#include <string>
#include <vector>

#include "key_stream.h"

namespace robust {

// The runs of a shell command line through /bin/sh; gives its output.
std::string shell(const std::string& command);
std::string quote(const std::string& text);  // for /bin/sh

// The glyphs of one captured row (UTF-8 characters), so that columns count
// as the terminal counts them.
std::vector<std::string> glyphs(const std::string& row);

}  // namespace robust
