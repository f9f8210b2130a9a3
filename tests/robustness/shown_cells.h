// What a terminal shows, cell by cell, from tmux's capture with colour
// escapes: each cell's glyph and colours, described as the eye sees it (a
// blank shows its background only, a full block that does not blink its
// foreground only), so two captures of the same picture
// compare equal however tmux chose to spell their escapes.
#pragma once
#include <string>
#include <vector>

namespace robust {

// One line per row, one canonical text per cell.
std::vector<std::vector<std::string>> shown_cells(const std::string& capture_with_escapes);

// The first differences between two captures, as "row R col C: A / B"
// lines (1-based), at most `limit`; empty when they show the same.
std::string shown_differences(const std::string& a, const std::string& b, int limit = 8);

}  // namespace robust
