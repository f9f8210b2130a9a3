/*
 * Runs the front end against a copied pack and gives the tests both sides of each comparison: the
 * command lines expected from a step, and cell checks of the screen the run left. The line
 * builders return plain lists, so a test joins them in the order of the steps and compares the sum
 * with the logged lines, often after cutting off the start-up part with from.
 */
#include "frontend_fixture.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace fs = std::filesystem;

namespace frontend_test {

Pack::Pack() {
  // Without the recursive option the subdirectories would be left out. A failed copy throws, so no
  // test goes on with half a pack.
  fs::copy(FRONTEND_FIXTURE_DIR "/DRAVPACK", drive.root() + "/DRAVPACK", fs::copy_options::recursive);
}

// The drive stays the same between calls, so a second run on one Pack starts from the files the
// first one left.
harness::Result Pack::run(const std::string& keys, const Clock& clock, std::map<std::string, std::string> env) const {
  harness::Drive::Options o;
  o.keys = keys;
  o.start_dir = "\\DRAVPACK";
  o.clock = clock.value;
  o.env = std::move(env);
  o.timeout_seconds = 20;
  return drive.run(harness::bin_path("dravpack"), o);
}

Lines join(std::initializer_list<Lines> parts) {
  Lines out;
  for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

Lines from(const harness::Result& r, size_t from) {
  // A run that logged too few lines gives an empty list, which shows as a plain mismatch instead
  // of forming an iterator past the end.
  if (from >= r.lines.size()) return {};
  return Lines(r.lines.begin() + static_cast<long>(from), r.lines.end());
}

Lines start_no_card() {
  return {{kPackDir, "cls"},
          {kPackDir, "type pack.dvk"},
          {kPackDir, "ren playmus.dvk intromod.exe"},
          {kPackDir, "ren art.dvk gifs.exe"},
          {kPackDir, "ren state.use state.com"}};
}

Lines start_with_card(const std::string& config) {
  return join({start_no_card(),
               {{kPackDir, "cd dravtro"},
                {kTroDir, "ren dravtro.man vpreg.exe"},
                {kTroDir, "ren " + config + ".cfg vpreg.cfg"},
                {kTroDir, "vpreg dravtro.mus /fli=dravtro.dvk"},
                {kTroDir, "cd.."}}});
}

Lines menu() { return {{kPackDir, "type pack.dvk"}}; }

Lines shut_down_no_card() {
  return {{kPackDir, "ren intromod.exe playmus.dvk"},
          {kPackDir, "ren gifs.exe art.dvk"},
          {kPackDir, "ren state.com state.use"},
          {kPackDir, "cls"}};
}

Lines shut_down_with_card(const std::string& config) {
  // The closing intro has to come before the renames, because it still needs vpreg.exe and
  // vpreg.cfg under those names.
  return {{kPackDir, "cd dravtro"},
          {kTroDir, "vpreg dravtro.mus /fli=dravend.dvk"},
          {kTroDir, "cd.."},
          {kPackDir, "ren intromod.exe playmus.dvk"},
          {kPackDir, "ren gifs.exe art.dvk"},
          {kPackDir, "ren state.com state.use"},
          {kPackDir, "cd dravtro"},
          {kTroDir, "ren vpreg.cfg " + config + ".cfg"},
          {kTroDir, "ren vpreg.exe dravtro.man"},
          {kTroDir, "cd.."},
          {kPackDir, "cls"}};
}

void expect_label(const harness::Result& r, int col, int row, const std::vector<std::string>& pieces,
                 const std::vector<int>& colours, const std::string& what) {
  // Screen cells count from 0, so a label at column 27, row 8 starts at cell (7, 26). A first
  // piece of four characters fills cells 26 to 29 and the next starts at 30. There must be at
  // least as many colours as pieces.
  int c = col - 1;
  for (size_t i = 0; i < pieces.size(); ++i) {
    const std::string& piece = pieces[i];
    EXPECT_EQ(r.text_at(row - 1, c, static_cast<int>(piece.size())), piece) << what << ", piece " << i + 1;
    for (size_t k = 0; k < piece.size(); ++k)
      EXPECT_EQ(r.attr_at(row - 1, c + static_cast<int>(k)), colours[i])
          << what << ", piece " << i + 1 << " character " << k + 1;
    c += static_cast<int>(piece.size());
  }
}

void expect_chunked(const harness::Result& r, int col, int row, const std::vector<std::string>& pieces,
                   const Clock& clock, const std::string& what) {
  // The colours mirror around the middle piece: 8, 2, 10, 2, 8 under kClockA.
  expect_label(r, col, row, pieces, {clock.colour1, clock.colour2, clock.colour3, clock.colour2, clock.colour1},
              what);
}

int count_written(const harness::Result& r, const std::string& text) {
  int n = 0;
  // The search moves on by one character, so overlapping matches count too: "aa" occurs twice in
  // "aaa".
  for (size_t at = r.terminal.find(text); at != std::string::npos; at = r.terminal.find(text, at + 1)) ++n;
  return n;
}

}  // namespace frontend_test
