// state.com: the scroll model, and the program on the pack statement with a
// scripted keyboard (screen read back from the console), on a terminal too.
#include <gtest/gtest.h>

#include "content.h"
#include "harness.h"
#include "text_scroller.h"
#include "tmux.h"

using state_viewer::Scroll;
using state_viewer::TextScroller;

namespace {

TEST(TextScroller, KeysMoveTheTopLineWithinTheText) {
  struct Case { int lines, rows; std::vector<Scroll> keys; int top; };
  const Case table[] = {
      {77, 23, {}, 0},
      {77, 23, {Scroll::LineDown, Scroll::LineDown}, 2},
      {77, 23, {Scroll::LineUp}, 0},                                   // not above the first line
      {77, 23, {Scroll::PageDown}, 23},
      {77, 23, {Scroll::PageDown, Scroll::PageDown, Scroll::PageDown}, 54},  // the last page is full
      {77, 23, {Scroll::Bottom, Scroll::LineDown}, 54},
      {77, 23, {Scroll::Bottom, Scroll::PageUp}, 31},
      {77, 23, {Scroll::PageDown, Scroll::Top}, 0},
      {10, 23, {Scroll::PageDown, Scroll::Bottom, Scroll::LineDown}, 0},  // shorter than the window
      {0, 23, {Scroll::Bottom}, 0},
  };
  for (const Case& c : table) {
    TextScroller s(c.lines, c.rows);
    for (Scroll k : c.keys) s.apply(k);
    EXPECT_EQ(s.top(), c.top) << c.lines << " lines, " << c.keys.size() << " keys";
  }
}

TEST(TextScroller, ApplyTellsWhetherTheTextMoved) {
  TextScroller s(30, 23);
  EXPECT_FALSE(s.apply(Scroll::LineUp));
  EXPECT_TRUE(s.apply(Scroll::LineDown));
  EXPECT_TRUE(s.apply(Scroll::Bottom));
  EXPECT_FALSE(s.apply(Scroll::PageDown));
}

TEST(SplitLines, LfSeparatesAndCrBeforeItGoes) {
  using V = std::vector<std::string_view>;
  EXPECT_EQ(state_viewer::split_lines("a\nb\r\n\nc"), (V{"a", "b", "", "c"}));
  EXPECT_EQ(state_viewer::split_lines("a\n"), (V{"a"}));
  EXPECT_EQ(state_viewer::split_lines(""), V{});
}

const auto kLines = state_viewer::split_lines(pack_content::kStatement);

std::string line_at(std::size_t i) {
  std::string s(kLines.at(i));
  s.resize(80, ' ');
  return s;
}

harness::Result run_state(const std::string& keys) {
  harness::Drive drive;
  drive.make_dir("DRAVPACK");
  harness::Drive::Options o;
  o.keys = keys;
  o.start_dir = "\\DRAVPACK";
  return drive.run(harness::bin_path("state.com"), o);
}

TEST(StateProgram, TheStatementIsLongerThanAScreenAndFitsItsWidth) {
  EXPECT_GT(kLines.size(), 46u);
  for (auto l : kLines) EXPECT_LE(l.size(), 80u) << l;
}

TEST(StateProgram, ShowsTheStatementAndScrollsWithTheKeys) {
  struct Case { const char* name; std::string keys; std::size_t top; };
  const std::string down = "\x1b[B", up = "\x1b[A", pgdn = "\x1b[6~", pgup = "\x1b[5~", home = "\x1b[H",
                    end = "\x1b[F";
  const std::size_t last_top = kLines.size() - 23;
  const Case table[] = {
      {"first screen", "", 0},
      {"down twice", down + down, 2},
      {"down and up", down + down + up, 1},
      {"page down", pgdn, 23},
      {"page down and up", pgdn + pgdn + pgup, 23},
      {"end", end, last_top},
      {"end and home", end + home, 0},
      {"unknown keys do nothing", "abc\r" + down, 1},
  };
  for (const Case& c : table) {
    SCOPED_TRACE(c.name);
    harness::Result r = run_state(c.keys);
    EXPECT_EQ(r.status, 255);  // the keyboard ended while it waited
    EXPECT_NE(r.row_text(0).find("DRAV PACK"), std::string::npos) << r.row_text(0);
    EXPECT_EQ(r.attr_at(0, 10), 0x1F);
    for (int row = 1; row <= 23; ++row) EXPECT_EQ(r.text_at(row, 0, 80), line_at(c.top + row - 1)) << "row " << row;
    const std::string where = "Lines " + std::to_string(c.top + 1) + "-" + std::to_string(c.top + 23) + " of " +
                              std::to_string(kLines.size());
    EXPECT_NE(r.row_text(24).find(where), std::string::npos) << r.row_text(24);
    EXPECT_EQ(r.attr_at(24, 79), 0x30);
  }
}

TEST(StateProgram, EscLeavesWithACleanScreen) {
  harness::Result r = run_state("\x1b[6~\x1b");
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.row_text(0), std::string(80, ' '));
  EXPECT_TRUE(r.lines.empty()) << "state.com runs no command line";
}

TEST(StateTmux, ScrollsAndLeavesInARealTerminal) {
  harness::TmuxPane pane(harness::bin_path("state.com") + "; echo STATE-ENDED $?; sleep 30");
  ASSERT_TRUE(pane.wait_for("Pack Statement")) << pane.capture();
  EXPECT_NE(pane.capture().find(std::string(kLines[4])), std::string::npos);
  pane.send_keys("End");
  ASSERT_TRUE(pane.wait_for("See you in issue two.")) << pane.capture();
  EXPECT_EQ(pane.capture().find(std::string(kLines[4])), std::string::npos);
  pane.send_keys("Escape");
  EXPECT_TRUE(pane.wait_for("STATE-ENDED 0")) << pane.capture();
}

}  // namespace
