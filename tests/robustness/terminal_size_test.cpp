// The pack in terminals that are not 80x25: a smaller one shows a notice
// with its size and waits (keys typed meanwhile stay queued), and shows the
// right screen once it is enlarged; a larger one shows the 80x25 console
// centred (or in the corner with PACK_ALIGN=topleft), cell for cell as in
// an 80x25 terminal, with nothing around it. A resize in the middle of the
// menu, a picture and the form brings the same screen back.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <thread>

#include "leave.h"
#include "pack_drive.h"
#include "program_run.h"
#include "shown_cells.h"

namespace robust {
namespace {

using Road = std::vector<std::pair<std::vector<Key>, const char*>>;  // keys, then what shows

Launch at_ten(Launch l) {
  l.env["PACK_CLOCK"] = "10:00:00.00";  // the same random draws in every run
  return l;
}

void follow(ProgramRun& run, const Road& road) {
  for (const auto& [keys, shows] : road) {
    run.pane().send(keys);
    if (shows && *shows) {
      ASSERT_TRUE(run.pane().wait_for(shows)) << "waiting for " << shows << "\n" << run.pane().capture();
    }
  }
}

const Road kToTheMenu = {{{}, "Do you have a sound card?"}, {{bytes("n"), name("Enter")}, "5. Exit"}};

// One cell of a capture as shown_cells describes it; past the end of a
// row (tmux leaves out what nothing wrote), a blank in the terminal's own
// colours.
std::string cell(const std::vector<std::vector<std::string>>& cells, int row, int col) {
  if (row < 0 || row >= static_cast<int>(cells.size())) return "blank on default";
  const auto& r = cells[row];
  return col < static_cast<int>(r.size()) ? r[col] : "blank on default";
}

// The differences between the 80x25 block of `large` at (top, left) and the
// 80x25 capture `console`, and any cell outside the block that is not a
// blank in the terminal's own colours. Empty when the large terminal shows
// exactly the console, placed there.
std::string placed_differences(const std::string& console, const std::string& large, int top, int left,
                               int cols, int rows) {
  const auto want = shown_cells(console), got = shown_cells(large);
  std::string out;
  int found = 0;
  for (int r = 0; r < rows && found < 8; ++r)
    for (int c = 0; c < cols && found < 8; ++c) {
      const bool inside = r >= top && r < top + 25 && c >= left && c < left + 80;
      const std::string expected = inside ? cell(want, r - top, c - left) : "blank on default";
      const std::string shown = cell(got, r, c);
      if (expected == shown) continue;
      out += "row " + std::to_string(r + 1) + " col " + std::to_string(c + 1) + ": " + shown + ", not " + expected + "\n";
      ++found;
    }
  return out;
}

// Waits until the pane shows `console` placed at (top, left).
std::string wait_placed(const harness::TmuxPane& pane, const std::string& console, int top, int left, int cols, int rows) {
  std::string differences;
  for (int i = 0; i < 60; ++i) {
    differences = placed_differences(console, pane.capture_with_escapes(), top, left, cols, rows);
    if (differences.empty()) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return differences;
}

int cursor_col(const harness::TmuxPane& pane) {
  const std::string v = pane.format("#{cursor_x}");
  return v.empty() ? -1 : std::stoi(v);
}

void expect_notice(const harness::TmuxPane& pane, const std::string& size) {
  ASSERT_TRUE(pane.wait_for("enlarge the window")) << pane.capture();
  const std::string shown = pane.capture();
  EXPECT_NE(shown.find("This terminal is " + size + "."), std::string::npos) << shown;
  EXPECT_NE(shown.find("80x25"), std::string::npos) << shown;
  // Nothing else: three lines of text on a blank terminal.
  int lines = 0;
  for (const std::string& row : pane.rows()) lines += row.find_first_not_of(' ') != std::string::npos;
  EXPECT_EQ(lines, 3) << shown;
}

void leave_restored(ProgramRun& run) {
  LeaveReport out = leave(run);
  EXPECT_TRUE(out.ended) << out.trail << "\n" << out.last_screen;
  std::string why;
  EXPECT_TRUE(run.terminal_restored(&why)) << why;
}

// What the menu shows at 80x25 after the question, as the reference.
std::string menu_at_80x25(const PackDrive& drive) {
  ProgramRun run(drive, at_ten(in_pack(drive, "DRAVPACK", "dravpack.exe")));
  follow(run, kToTheMenu);
  settled_screen(run.pane());
  std::string shown = run.pane().capture_with_escapes();
  leave_restored(run);
  return shown;
}

TEST(SmallTerminal, ANoticeUntilItIsEnlargedThenTheScreenWithTheKeysTypedMeanwhile) {
  PackDrive drive;
  const std::string reference = menu_at_80x25(drive);
  ProgramRun run(drive, at_ten(in_pack(drive, "DRAVPACK", "dravpack.exe")), 70, 20);
  expect_notice(run.pane(), "70x20");
  // The answer to the question the user cannot see yet waits in the queue.
  run.pane().send({bytes("n"), name("Enter")});
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  expect_notice(run.pane(), "70x20");
  run.pane().resize(75, 30);  // still too narrow: the notice follows the size
  expect_notice(run.pane(), "75x30");
  ASSERT_TRUE(run.pane().wait_for("75x30"));
  run.pane().resize(80, 25);
  ASSERT_TRUE(run.pane().wait_for("5. Exit")) << run.pane().capture();
  EXPECT_EQ(wait_placed(run.pane(), reference, 0, 0, 80, 25), "");
  leave_restored(run);
}

// The menu's choice made while the notice shows starts the art browser
// (through the interpreter) in the small terminal: it waits as well, and its
// page comes when there is room.
TEST(SmallTerminal, AProgramStartedWhileItIsSmallWaitsToo) {
  PackDrive drive;
  ProgramRun run(drive, at_ten(in_pack(drive, "DRAVPACK", "dravpack.exe")));
  follow(run, kToTheMenu);
  run.pane().resize(70, 20);
  expect_notice(run.pane(), "70x20");
  run.pane().send({name("Down"), name("Enter")});
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  expect_notice(run.pane(), "70x20");
  run.pane().resize(80, 25);
  ASSERT_TRUE(run.pane().wait_for("More!")) << run.pane().capture();
  EXPECT_EQ(run.pane().capture().find("enlarge the window"), std::string::npos) << run.pane().capture();
  leave_restored(run);
}

// A picture asked for while the notice shows comes when there is room, as
// it comes in an 80x25 terminal, with the cursor hidden as the viewer hid it.
TEST(SmallTerminal, APictureAskedForMeanwhileComesWhenThereIsRoom) {
  PackDrive drive;
  const Launch viewer = at_ten(in_pack(drive, "DRAVPACK/dravgif", "cshow.exe"));
  std::string reference;
  {
    ProgramRun run(drive, viewer);
    follow(run, {{{}, "fire.gif"}, {{name("Enter")}, ""}});
    settled_screen(run.pane());
    reference = run.pane().capture_with_escapes();
    leave_restored(run);
  }
  ProgramRun run(drive, viewer);
  follow(run, {{{}, "fire.gif"}});
  run.pane().resize(70, 20);
  expect_notice(run.pane(), "70x20");
  run.pane().press("Enter");
  std::this_thread::sleep_for(std::chrono::milliseconds(400));
  expect_notice(run.pane(), "70x20");
  run.pane().resize(80, 25);
  EXPECT_EQ(wait_placed(run.pane(), reference, 0, 0, 80, 25), "") << run.pane().capture();
  EXPECT_EQ(run.pane().format("#{cursor_flag}"), "0") << "the viewer hid the cursor for its picture";
  leave_restored(run);
}

TEST(SmallTerminal, ASizeTheTerminalDoesNotReportCountsAs80x25) {
  // A pane of 80x25 whose size the program is told is 0x0 (stty), as a
  // pseudo-terminal without a window reports it.
  PackDrive drive;
  Launch l = at_ten(in_pack(drive, "DRAVPACK", "dravpack.exe"));
  const std::string program = l.program;
  l.program = "/bin/sh";
  l.args = {"-c", "stty rows 0 cols 0; exec \"$0\"", program};
  ProgramRun run(drive, l);
  ASSERT_TRUE(run.pane().wait_for("Do you have a sound card?")) << run.pane().capture();
  EXPECT_EQ(run.pane().capture().find("enlarge"), std::string::npos);
  leave_restored(run);
}

// Output that is no terminal has no size to wait for: a small window
// (the keyboard) does not hold the run up.
TEST(SmallTerminal, OutputThatIsNoTerminalNeverWaits) {
  PackDrive drive;
  Launch l{"/bin/sh", {"-c", "exec \"$0\" /C 'type banner.txt' > typed.txt", bin("doscmd")}, drive.root(), {}, {}, {}};
  drive.drive().write_file("banner.txt", "said in full\r\n");
  ProgramRun run(drive, l, 70, 20);
  ASSERT_TRUE(run.wait_ended(5000)) << run.pane().capture();
  EXPECT_EQ(run.status(), 0);
  EXPECT_NE(drive.drive().read_file("typed.txt").find("said in full"), std::string::npos);
  EXPECT_EQ(run.pane().capture().find("enlarge the window"), std::string::npos) << run.pane().capture();
}

struct Placement {
  const char* name;
  const char* align;  // PACK_ALIGN, nullptr for the default
  int top, left;
};

class LargeTerminal : public ::testing::TestWithParam<Placement> {};

TEST_P(LargeTerminal, TheConsoleCellForCellAndTheCursorWithIt) {
  const Placement& p = GetParam();
  PackDrive drive;
  // The form's first page: text, colours and a cursor in a field.
  const Road road = {{{}, "Press ESC to Exit"}, {{bytes("RIVERS")}, "RIVERS"}};
  Launch l = at_ten(in_pack(drive, "DRAVPACK/dravapp", "DRAV.DVK"));
  ProgramRun small(drive, l);
  follow(small, road);
  settled_screen(small.pane());
  const std::string reference = small.pane().capture_with_escapes();
  const int row = small.pane().cursor_row(), col = cursor_col(small.pane());
  leave_restored(small);

  if (p.align) l.env["PACK_ALIGN"] = p.align;
  ProgramRun large(drive, l, 120, 40);
  follow(large, road);
  EXPECT_EQ(wait_placed(large.pane(), reference, p.top, p.left, 120, 40), "") << large.pane().capture();
  EXPECT_EQ(large.pane().cursor_row(), row + p.top);
  EXPECT_EQ(cursor_col(large.pane()), col + p.left);
  leave_restored(large);
}

INSTANTIATE_TEST_SUITE_P(At120x40, LargeTerminal,
                         ::testing::Values(Placement{"centred_by_default", nullptr, 7, 20},
                                           Placement{"centred", "centre", 7, 20},
                                           Placement{"top_left", "topleft", 0, 0}),
                         [](const auto& param) { return std::string(param.param.name); });

struct Midway {
  const char* name;
  std::function<Launch(const PackDrive&)> launch;
  Road road;   // to the screen that is resized
  Road after;  // keys that work on it afterwards, and what they show
};

const Midway kMidway[] = {
    {"menu", [](const PackDrive& d) { return at_ten(in_pack(d, "DRAVPACK", "dravpack.exe")); },
     {{{}, "Do you have a sound card?"}, {{bytes("n"), name("Enter")}, "5. Exit"}, {{name("Down")}, "\xc2\xbb\xc2\xbb" "2."}},
     {{{name("Down")}, "\xc2\xbb\xc2\xbb" "3."}}},
    {"GIF_picture", [](const PackDrive& d) { return at_ten(in_pack(d, "DRAVPACK/dravgif", "cshow.exe")); },
     {{{}, "fire.gif"}, {{name("Enter")}, ""}},
     {{{bytes("x")}, "fire.gif"}}},
    {"form", [](const PackDrive& d) { return at_ten(in_pack(d, "DRAVPACK/dravapp", "DRAV.DVK")); },
     {{{}, "Press ESC to Exit"}, {{bytes("RIVERS"), name("Enter"), bytes("ANNA")}, "ANNA"}},
     {{{bytes("BEL")}, "ANNABEL"}}},
};

class ResizedMidway : public ::testing::TestWithParam<size_t> {};

TEST_P(ResizedMidway, NoticeWhenSmallCentredWhenLargeTheSameScreenAtEachSize) {
  const Midway& m = kMidway[GetParam()];
  PackDrive drive;
  ProgramRun run(drive, m.launch(drive));
  follow(run, m.road);
  settled_screen(run.pane());
  const std::string before = run.pane().capture_with_escapes();

  run.pane().resize(70, 20);
  expect_notice(run.pane(), "70x20");
  run.pane().resize(120, 40);
  EXPECT_EQ(wait_placed(run.pane(), before, 7, 20, 120, 40), "") << run.pane().capture();
  run.pane().resize(80, 25);
  EXPECT_EQ(wait_placed(run.pane(), before, 0, 0, 80, 25), "") << run.pane().capture();
  follow(run, m.after);
  if (std::string(m.name) == "menu") {
    // One marker, beside the current item.
    const std::string shown = run.pane().capture();
    EXPECT_EQ(shown.find("\xc2\xbb\xc2\xbb"), shown.rfind("\xc2\xbb\xc2\xbb")) << shown;
  }
  leave_restored(run);
}

INSTANTIATE_TEST_SUITE_P(Screens, ResizedMidway, ::testing::Range<size_t>(0, std::size(kMidway)),
                         [](const auto& param) { return std::string(kMidway[param.param].name); });

}  // namespace
}  // namespace robust
