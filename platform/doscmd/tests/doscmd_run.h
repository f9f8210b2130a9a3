// What the interpreter's program tests share: command lines run through the
// kit's probe program (each by "COMSPEC /C", as the pack runs them, so a
// directory change is seen to last), and a look for a text on the screen.
#pragma once
#include <string>
#include <vector>

#include "harness.h"

namespace doscmd_test {

inline harness::Result commands(const harness::Drive& d, const std::vector<std::string>& lines,
                                harness::Drive::Options o = {}) {
  std::vector<std::string> args = {"commands"};
  args.insert(args.end(), lines.begin(), lines.end());
  return d.run(harness::bin_path("kit_probe"), o, args);
}

// Whether any of the 25 rows holds `text`.
inline bool screen_has(const harness::Result& r, const std::string& text) {
  for (int row = 0; row < 25; ++row)
    if (r.text_at(row, 0, 80).find(text) != std::string::npos) return true;
  return false;
}

}  // namespace doscmd_test
