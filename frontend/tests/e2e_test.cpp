// dravpack in a real terminal: an 80x25 tmux pane, the real doscmd, keys
// sent as a user types them. The menu over the banner, the marker moving,
// the chunk colours as the terminal shows them, and the two ways out.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <sstream>
#include <thread>

#include "harness.h"
#include "tmux.h"

namespace fs = std::filesystem;

namespace {

struct ShownCell {
  std::string glyph;  // UTF-8
  std::string fg;     // "r;g;b" of the foreground, empty for the default
};

// One captured row (capture-pane -e) as cells: the glyphs with the
// foreground the terminal was told for each.
std::vector<ShownCell> cells_of(const std::string& row) {
  std::vector<ShownCell> cells;
  std::string fg;
  for (size_t i = 0; i < row.size();) {
    if (row[i] == '\x1b' && i + 1 < row.size() && row[i + 1] == '[') {
      size_t end = row.find('m', i);
      if (end == std::string::npos) break;
      std::string params = row.substr(i + 2, end - i - 2);
      std::vector<std::string> p;
      std::stringstream ss(params);
      for (std::string item; std::getline(ss, item, ';');) p.push_back(item);
      for (size_t k = 0; k < p.size(); ++k) {
        if (p[k] == "38" && k + 4 < p.size() && p[k + 1] == "2") {
          fg = p[k + 2] + ";" + p[k + 3] + ";" + p[k + 4];
          k += 4;
        } else if (p[k] == "48" && k + 4 < p.size() && p[k + 1] == "2") {
          k += 4;
        } else if (p[k] == "0" || p[k] == "39" || p[k].empty()) {
          fg.clear();
        }
      }
      i = end + 1;
      continue;
    }
    size_t len = 1;
    unsigned char c = static_cast<unsigned char>(row[i]);
    if (c >= 0xF0) len = 4;
    else if (c >= 0xE0) len = 3;
    else if (c >= 0xC0) len = 2;
    cells.push_back({row.substr(i, len), fg});
    i += len;
  }
  return cells;
}

std::string row_of(const std::string& screen, int row) {  // 1-based
  std::stringstream ss(screen);
  std::string line;
  for (int r = 1; std::getline(ss, line); ++r)
    if (r == row) return line;
  return {};
}

// The text of `length` cells from column `col` (1-based) of a captured row.
std::string text_at(const std::vector<ShownCell>& cells, int col, int length) {
  std::string out;
  for (int c = col - 1; c < col - 1 + length && c < static_cast<int>(cells.size()); ++c) out += cells[c].glyph;
  return out;
}

const char* kDarkGrey = "85;85;85";   // colour 8
const char* kGreen = "0;170;0";       // colour 2
const char* kLightGreen = "85;255;85";  // colour 10
const std::string kMarker = "\xc2\xbb\xc2\xbb";  // two characters 175 as the terminal shows them

class FrontEndInTerminal : public ::testing::Test {
 protected:
  FrontEndInTerminal() {
    fs::copy(FRONTEND_FIXTURE_DIR "/DRAVPACK", drive.root() + "/DRAVPACK", fs::copy_options::recursive);
  }
  std::string command() const {
    // Clock 10:00:00.00: colour1 8, colour2 2, colour3 10 on every screen.
    return "COLORTERM=truecolor PACK_CLOCK=10:00:00.00 DOS_DRIVE_C='" + drive.root() + "' COMSPEC='" +
           harness::bin_path("doscmd") + "' '" + harness::bin_path("dravpack") + "'; echo status=$?; sleep 5";  // the pane stays up to be read
  }
  // Waits until row `row` holds `text` at column `col`.
  bool wait_for_cells(const harness::TmuxPane& pane, int row, int col, const std::string& text) const {
    for (int i = 0; i < 250; ++i) {
      auto cells = cells_of(row_of(pane.capture_with_escapes(), row));
      if (text_at(cells, col, static_cast<int>(text.size())) .find(text) == 0) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
  }
  harness::Drive drive;
};

TEST_F(FrontEndInTerminal, MenuOverTheBannerWithItsColoursAndTheMarkerMoving) {
  harness::TmuxPane pane(command(), drive.host("DRAVPACK"));
  ASSERT_TRUE(pane.wait_for("Do you have a sound card?")) << pane.capture();
  pane.send_keys("n", true);
  pane.send_keys("Enter");
  ASSERT_TRUE(pane.wait_for("5. Exit")) << pane.capture();

  std::string screen = pane.capture_with_escapes();
  EXPECT_NE(row_of(pane.capture(), 1).find("DRAV PACK"), std::string::npos) << "the banner";
  auto row8 = cells_of(row_of(screen, 8));
  ASSERT_GE(row8.size(), 60u);
  EXPECT_EQ(row8[0].glyph, "\xe2\x96\x92") << "banner left of the menu";
  EXPECT_EQ(text_at(row8, 25, 2), kMarker);
  EXPECT_EQ(text_at(row8, 27, 17), "1. Pack Statement");
  // Marker and pieces: 8 | "1. P" 8 | "ack " 2 | "Sta" 10 | "tem" 2 | "ent" 8.
  const struct { int col, length; const char* fg; } runs[] = {
      {25, 2, kDarkGrey}, {27, 4, kDarkGrey}, {31, 4, kGreen}, {35, 3, kLightGreen}, {38, 3, kGreen}, {41, 3, kDarkGrey}};
  for (const auto& run : runs)
    for (int c = run.col; c < run.col + run.length; ++c) EXPECT_EQ(row8[c - 1].fg, run.fg) << "column " << c;
  EXPECT_EQ(text_at(row8, 44, 1), "\xe2\x96\x92") << "banner right of the label";
  auto row16 = cells_of(row_of(screen, 16));
  EXPECT_EQ(text_at(row16, 27, 7), "5. Exit");

  pane.send_keys("Down");
  ASSERT_TRUE(wait_for_cells(pane, 10, 25, kMarker)) << pane.capture();
  EXPECT_EQ(text_at(cells_of(row_of(pane.capture_with_escapes(), 8)), 25, 2), "  ") << "the old marker erased";

  pane.send_keys("Up");
  pane.send_keys("Up");  // item 5
  ASSERT_TRUE(wait_for_cells(pane, 16, 25, kMarker)) << pane.capture();
  pane.send_keys("Escape");
  ASSERT_TRUE(pane.wait_for("status=0")) << pane.capture();
  for (const char* shipped : {"playmus.dvk", "art.dvk", "state.use"})
    EXPECT_TRUE(drive.exists(std::string("DRAVPACK/") + shipped)) << shipped;
}

TEST_F(FrontEndInTerminal, BreakKeyEndsWith255AndLeavesTheRunnableNames) {
  harness::TmuxPane pane(command(), drive.host("DRAVPACK"));
  ASSERT_TRUE(pane.wait_for("Do you have a sound card?")) << pane.capture();
  pane.send_keys("y1", true);
  pane.send_keys("Enter");
  ASSERT_TRUE(pane.wait_for("5. Exit")) << pane.capture();
  pane.send_keys("C-\\");
  ASSERT_TRUE(pane.wait_for("status=255")) << pane.capture();
  for (const char* runnable : {"intromod.exe", "gifs.exe", "state.com", "dravtro/vpreg.exe", "dravtro/vpreg.cfg"})
    EXPECT_TRUE(drive.exists(std::string("DRAVPACK/") + runnable)) << runnable;
  EXPECT_FALSE(drive.exists("DRAVPACK/dravtro/sb.cfg"));
}

}  // namespace
