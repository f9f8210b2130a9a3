// A tmux pane's screen read as cells, from its capture with the escapes
// and the trailing blanks kept (capture-pane -e -N): a picture's right edge
// is often blanks that carry a background colour.
#pragma once
#include "terminal_cells.h"
#include "tmux.h"

namespace cells_test {

Grid pane_cells(const harness::TmuxPane& pane);

}  // namespace cells_test
