// The browser in a real terminal (a tmux pane of 80x25): a page over the
// banner as the user sees it, and a corpus picture after Enter.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <sstream>
#include <thread>

#include "browser_fixture.h"
#include "tmux.h"

namespace fs = std::filesystem;

namespace browser_test {
namespace {

std::string rtrim(std::string s) {
  while (!s.empty() && (s.back() == ' ' || s.back() == '\n')) s.pop_back();
  return s;
}

std::vector<std::string> settled(const harness::TmuxPane& pane) { return pane.settled_rows(); }

std::string quote(const std::string& s) { return "'" + s + "'"; }

// A short corpus picture: drawn from row 2 (after the line break that
// follows "cls"), it leaves the rows below it for "pause" without scrolling.
const char kCorpusPicture[] = "ans/alv_cl!-al05.ans";

TEST(BrowserInTerminal, APageOverTheBannerThenACorpusPictureAfterEnter) {
  Drive d;
  make_pack(d);
  const std::string name(entry(1, 1).picture);
  fs::copy_file(harness::corpus_path(kCorpusPicture), d.host("DRAVPACK/dravsi/" + name + ".ans"),
                fs::copy_options::overwrite_existing);

  // What the console holds for the same page (left with Esc, which leaves
  // the screen as it is) and for the same picture up to its "pause".
  Result page_model = run_gifs(d, terminal_key::Esc);
  Result picture_model = d.run(harness::bin_path("browser_caller"), options(""), {"cls", "type dravsi\\" + name + ".ans"});

  harness::TmuxPane pane("COLORTERM=truecolor PACK_CLOCK=" + kClock + " DOS_DRIVE_C=" + quote(d.root()) +
                             " COMSPEC=" + quote(harness::bin_path("doscmd")) + " " + quote(harness::bin_path("gifs")) +
                             "; echo \"gifs ended with $?\"; exec sleep 60",  // a dead pane may lose its text
                         d.host("DRAVPACK"));
  const std::string title = title_text(entry(1, 1).title);
  ASSERT_TRUE(pane.wait_for(title)) << pane.capture();
  auto shown = settled(pane);
  for (int row = 0; row < 6; ++row) EXPECT_EQ(shown[row], rtrim(kBannerRows[row])) << "row " << row + 1;
  EXPECT_EQ(shown[7], std::string(24, ' ') + "\xc2\xbb\xc2\xbb" + title);
  EXPECT_EQ(shown[13], std::string(26, ' ') + "More!");
  EXPECT_EQ(shown[15], std::string(26, ' ') + "Exit!");
  for (int row = 0; row < 25; ++row) EXPECT_EQ(shown[row], rtrim(page_model.row_text(row))) << "row " << row + 1;

  pane.send_keys("Enter");
  ASSERT_TRUE(pane.wait_for("Press any key to continue")) << pane.capture();
  shown = settled(pane);
  int prompt = 0;
  while (prompt < 25 && shown[prompt].find("Press any key to continue . . .") == std::string::npos) ++prompt;
  ASSERT_LT(prompt, 25);
  ASSERT_GT(prompt, 10);  // the picture's rows are above it
  int drawn = 0;
  for (int row = 0; row < prompt; ++row) {
    EXPECT_EQ(shown[row], rtrim(picture_model.row_text(row))) << "row " << row + 1;
    drawn += !shown[row].empty();
  }
  EXPECT_GT(drawn, 10);

  // A key ends "pause" and brings page 1 back; "Exit!" ends the browser.
  pane.send_keys("x", true);
  ASSERT_TRUE(pane.wait_for(title)) << pane.capture();
  pane.send_keys("Up");
  pane.send_keys("Enter");
  EXPECT_TRUE(pane.wait_for("gifs ended with 0")) << pane.capture();
  EXPECT_EQ(pane.format("#{alternate_on}"), "0");
}

}  // namespace
}  // namespace browser_test
