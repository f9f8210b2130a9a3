#include "pane_cells.h"

namespace cells_test {

Grid pane_cells(const harness::TmuxPane& pane) {
  Grid g(25, 80);
  feed(g, pane.capture_with_escapes(), true);
  return g;
}

}  // namespace cells_test
