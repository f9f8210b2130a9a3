// Two application forms at once in the same directory, each in its own
// terminal: the second waits (it says why, before anything is typed) until
// the first has named its file, and both applications are saved whole. A
// working file replaced under a form is never given the form's name.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <vector>

#include "pack_drive.h"
#include "program_run.h"

namespace fs = std::filesystem;

namespace robust {
namespace {

constexpr const char* kBusy = "An application is being filled in";

// Types a last name, leaves the page and confirms: the notice of the saved file.
void fill_in(harness::TmuxPane& pane, const std::string& last_name) {
  ASSERT_TRUE(pane.wait_for("Press ESC to Exit")) << pane.capture();
  pane.type(last_name);
  pane.press("Enter");  // Esc would give up the edit of the field it is in
  ASSERT_TRUE(pane.wait_for(last_name)) << pane.capture();
  pane.press("Escape");
  ASSERT_TRUE(pane.wait_for("Is above Information OK")) << pane.capture();
  pane.type("y");
}

TEST(TwoForms, TheSecondWaitsUntilTheFirstHasNamedItsFileAndBothAreSaved) {
  PackDrive drive;
  const std::string dir = drive.host("DRAVPACK/dravapp");
  ProgramRun first(drive, form(drive));
  ASSERT_TRUE(first.pane().wait_for("Press ESC to Exit")) << first.pane().capture();
  const Snapshot before = snapshot(dir);

  ProgramRun second(drive, form(drive));
  ASSERT_TRUE(second.pane().wait_for(kBusy)) << second.pane().capture();
  EXPECT_NE(second.pane().capture().find("Try again when it is finished."), std::string::npos) << second.pane().capture();
  // Retry while the first is still at work: the notice again, nothing copied.
  second.pane().type("r");
  ASSERT_TRUE(second.pane().wait_for(kBusy)) << second.pane().capture();
  EXPECT_TRUE(compare(before, snapshot(dir)).empty()) << compare(before, snapshot(dir)).describe();

  fill_in(first.pane(), "ALPHA");
  ASSERT_TRUE(first.pane().wait_for("The name of saved file is : ALPHA.DVK")) << first.pane().capture();
  first.pane().press("Enter");
  ASSERT_TRUE(first.wait_ended(5000)) << first.pane().capture();
  EXPECT_EQ(first.status(), 0);

  second.pane().type("r");
  fill_in(second.pane(), "BETA");
  ASSERT_TRUE(second.pane().wait_for("The name of saved file is : BETA.DVK")) << second.pane().capture();
  second.pane().press("Enter");
  ASSERT_TRUE(second.wait_ended(5000)) << second.pane().capture();
  EXPECT_EQ(second.status(), 0);

  EXPECT_EQ(read_application(dir + "/ALPHA.DVK"), "1 ALPHA\n");
  EXPECT_EQ(read_application(dir + "/BETA.DVK"), "1 BETA\n");
  EXPECT_FALSE(fs::exists(dir + "/drav.dbf"));
}

TEST(TwoForms, TheSecondCanEndWithoutTouchingAnything) {
  PackDrive drive;
  const std::string dir = drive.host("DRAVPACK/dravapp");
  ProgramRun first(drive, form(drive));
  ASSERT_TRUE(first.pane().wait_for("Press ESC to Exit")) << first.pane().capture();
  const Snapshot before = snapshot(dir);
  // (Both runs stay until the end: a run ended takes every process on the drive with it.)
  ProgramRun second(drive, form(drive));
  ASSERT_TRUE(second.pane().wait_for(kBusy)) << second.pane().capture();
  second.pane().type("e");
  ASSERT_TRUE(second.wait_ended(5000)) << second.pane().capture();
  EXPECT_EQ(second.status(), 0);
  std::string why;
  EXPECT_TRUE(second.terminal_restored(&why)) << why;
  EXPECT_TRUE(compare(before, snapshot(dir)).empty()) << compare(before, snapshot(dir)).describe();
  fill_in(first.pane(), "ALPHA");
  first.pane().press("Enter");
  ASSERT_TRUE(first.wait_ended(5000)) << first.pane().capture();
  EXPECT_EQ(read_application(dir + "/ALPHA.DVK"), "1 ALPHA\n");
}

// A second front end whose form waited and ended cleans up after it with
// "if exist drav.dbf del drav.dbf": the working file of the form at work
// is in use, and stays.
TEST(TwoForms, ASecondFrontEndsCleanUpLeavesTheWorkingFileAlone) {
  PackDrive drive;
  const std::string dir = drive.host("DRAVPACK/dravapp");
  ProgramRun first(drive, form(drive));
  ASSERT_TRUE(first.pane().wait_for("Press ESC to Exit")) << first.pane().capture();
  ProgramRun cleanup(drive, {bin("doscmd"), {"/C", "if exist drav.dbf del drav.dbf"}, dir, {}, {}, {}});
  ASSERT_TRUE(cleanup.wait_ended(5000)) << cleanup.pane().capture();
  EXPECT_NE(cleanup.pane().capture().find("Access denied"), std::string::npos) << cleanup.pane().capture();
  ASSERT_TRUE(fs::exists(dir + "/drav.dbf"));
  fill_in(first.pane(), "ALPHA");
  ASSERT_TRUE(first.pane().wait_for("The name of saved file is : ALPHA.DVK")) << first.pane().capture();
  first.pane().press("Enter");
  ASSERT_TRUE(first.wait_ended(5000)) << first.pane().capture();
  EXPECT_EQ(first.status(), 0);
  EXPECT_EQ(read_application(dir + "/ALPHA.DVK"), "1 ALPHA\n");
  EXPECT_FALSE(fs::exists(dir + "/drav.dbf"));
}

// While the form holds its working copy, no command of the interpreter
// takes it away or writes over it: each says "Access denied" and the file
// stays, the same file with the same bytes, and the form saves it after.
TEST(TwoForms, NoCommandRemovesRenamesOrReplacesTheWorkingFileInUse) {
  PackDrive drive;
  const std::string dir = drive.host("DRAVPACK/dravapp");
  ProgramRun first(drive, form(drive));
  ASSERT_TRUE(first.pane().wait_for("Press ESC to Exit")) << first.pane().capture();
  ASSERT_TRUE(fs::exists(dir + "/drav.dbf"));
  std::ofstream(dir + "/other.dbf") << "another table";
  const auto inode = [&] { return fs::exists(dir + "/drav.dbf") ? harness::shell_output("stat -c %i " + harness::shell_quote(dir + "/drav.dbf")) : ""; };
  const std::string before = inode();
  std::vector<std::unique_ptr<ProgramRun>> runs;
  for (const char* line : {"del drav.dbf", "ren drav.dbf x.dbf", "ren DRAV.DBF *.old", "copy other.dbf drav.dbf",
                           "copy other.dbf drav.*", "copy *.dbf drav.dbf"}) {
    // Every run stays to the end: a run ended takes every process on the drive with it.
    runs.push_back(std::make_unique<ProgramRun>(drive, Launch{bin("doscmd"), {"/C", line}, dir, {}, {}, {}}));
    ProgramRun& command = *runs.back();
    ASSERT_TRUE(command.wait_ended(5000)) << line << "\n" << command.pane().capture();
    EXPECT_NE(command.pane().capture().find("Access denied"), std::string::npos) << line << "\n" << command.pane().capture();
    EXPECT_EQ(inode(), before) << line << " took the working file away";
    EXPECT_FALSE(fs::exists(dir + "/x.dbf") || fs::exists(dir + "/drav.old")) << line;
  }
  fill_in(first.pane(), "ALPHA");
  ASSERT_TRUE(first.pane().wait_for("The name of saved file is : ALPHA.DVK")) << first.pane().capture();
  first.pane().press("Enter");
  ASSERT_TRUE(first.wait_ended(5000)) << first.pane().capture();
  EXPECT_EQ(first.status(), 0);
  EXPECT_EQ(read_application(dir + "/ALPHA.DVK"), "1 ALPHA\n");
  EXPECT_FALSE(fs::exists(dir + "/drav.dbf"));
}

// Another program puts a file of its own under the working name while the
// form runs: the form does not give that file the application's name.
TEST(TwoForms, AFileThatTookTheWorkingNameKeepsIt) {
  PackDrive drive;
  const std::string dir = drive.host("DRAVPACK/dravapp");
  ProgramRun run(drive, form(drive));
  harness::TmuxPane& pane = run.pane();
  ASSERT_TRUE(pane.wait_for("Press ESC to Exit")) << pane.capture();
  ASSERT_TRUE(fs::exists(dir + "/drav.dbf"));
  std::ofstream(dir + "/other.tmp") << "someone else's file";
  fs::rename(dir + "/other.tmp", dir + "/drav.dbf");
  fill_in(pane, "ALPHA");
  ASSERT_TRUE(pane.wait_for("The name of saved file is : ALPHA.DVK")) << pane.capture();
  pane.press("Enter");
  ASSERT_TRUE(pane.wait_for("Rename error: ALPHA.DVK (drav.dbf was replaced)")) << pane.capture();
  pane.type("d");
  ASSERT_TRUE(run.wait_ended(5000)) << pane.capture();
  EXPECT_EQ(run.status(), 0);
  EXPECT_FALSE(fs::exists(dir + "/ALPHA.DVK"));
  EXPECT_EQ(harness::read_file(dir + "/drav.dbf"), "someone else's file");
}

}  // namespace
}  // namespace robust
