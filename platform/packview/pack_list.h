// The pack's list screen: every file with its kind and what its SAUCE
// says, a bar on the one chosen, a line on it in full, the keys, and a
// status line that is also where a filter is typed. The filter keeps the
// files whose name, title, author or group hold its text (case-blind).
#pragma once
#include <string>
#include <vector>

#include "list_screen.h"
#include "pack_files.h"

namespace packview {

constexpr int kListTop = cshow::kListTop;
constexpr int kListRows = cshow::kListRows;

// The entries the filter keeps, as indexes into pack.entries.
std::vector<int> filtered(const Pack& pack, const std::string& filter);
// One row of the list, 78 characters.
std::string list_row(const Entry& e);
// The line under the list about the chosen file.
std::string detail_line(const Entry& e);

void draw_pack_list(const Pack& pack, const std::vector<int>& shown, const cshow::ListState& state,
                    const std::string& filter, const std::string& status);

}  // namespace packview
