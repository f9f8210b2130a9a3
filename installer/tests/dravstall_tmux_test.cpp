// End to end, as a user meets it: the builder makes a distribution on drive
// D:, dravstall runs in an 80x25 tmux pane with the real interpreter and is
// answered key by key, and the pack lands on drive E:.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "harness.h"
#include "installer_fixture.h"
#include "tmux.h"

namespace fs = std::filesystem;

namespace {

std::string quoted(const std::string& s) { return "'" + s + "'"; }

TEST(DravstallInTmux, InstallsFromOneDriveOntoAnother) {
  if (harness::shell_output("command -v tmux").empty()) GTEST_SKIP() << "tmux is not installed";
  char tmpl[] = "/tmp/dravstall-e2e-XXXXXX";
  const fs::path base = mkdtemp(tmpl);
  for (const char* d : {"c", "d", "e"}) fs::create_directory(base / d);
  ASSERT_EQ(fixture::build_distribution((base / "tree").string(), (base / "d/ZIP").string()), 0);

  const std::string command =
      "cd " + (base / "c").string() + " && env -u PACK_CONSOLE -u PACK_CLOCK" +
      " DOS_DRIVE_C=" + (base / "c").string() + " DOS_DRIVE_D=" + (base / "d").string() +
      " DOS_DRIVE_E=" + (base / "e").string() + " COMSPEC=" + harness::bin_path("doscmd") +
      " PACK_AUDIO=none " + harness::bin_path("dravstall") + "; echo \"ENDED $?\"; sleep 30";
  harness::TmuxPane pane(command);
  const std::string question = "Would you like to continue to DRAVSTALL the July 1994 Pack?";
  ASSERT_TRUE(pane.wait_for(question)) << pane.capture();
  // No answer: asked again on a new screen, where the answer typed is gone.
  pane.type("maybe");
  ASSERT_TRUE(pane.wait_for(question + " maybe")) << pane.capture();
  pane.press("Enter");
  ASSERT_TRUE(harness::wait_until([&] {
    const std::string shown = pane.capture();
    return shown.find(question) != std::string::npos && shown.find("maybe") == std::string::npos;
  })) << pane.capture();
  pane.type("y"); pane.press("Enter");
  ASSERT_TRUE(pane.wait_for("What is source drive (Default=C)?")) << pane.capture();
  pane.type("D"); pane.press("Enter");
  ASSERT_TRUE(pane.wait_for("What is source directory (Default=ZIP)?")) << pane.capture();
  pane.press("Enter");
  ASSERT_TRUE(pane.wait_for("What is target drive (Default=C)?")) << pane.capture();
  pane.type("E"); pane.press("Enter");
  ASSERT_TRUE(pane.wait_for("What is target directory (Default=DRAVPACK)?")) << pane.capture();
  pane.type("PACK"); pane.press("Enter");
  ASSERT_TRUE(pane.wait_for("To run type dravpack in E:\\PACK")) << pane.capture();
  ASSERT_TRUE(pane.wait_for("Press any key to continue")) << pane.capture();
  pane.type("x");
  ASSERT_TRUE(pane.wait_for("ENDED 0")) << pane.capture();
  // The last screen stays readable on the normal screen.
  EXPECT_NE(pane.capture().find("To run type dravpack in E:\\PACK"), std::string::npos) << pane.capture();

  EXPECT_EQ(fixture::check_installed((base / "e/PACK").string()), "");
  EXPECT_TRUE(fs::is_empty(base / "c"));
  std::vector<std::string> top;
  for (auto& e : fs::directory_iterator(base / "e")) top.push_back(e.path().filename().string());
  EXPECT_EQ(top, std::vector<std::string>{"PACK"});
  // The programs are still programs.
  EXPECT_EQ(harness::shell_output(quoted((base / "e/PACK/dravpack").string())), "ran top/dravpack\n");
  EXPECT_EQ(harness::shell_output(quoted((base / "e/PACK/dravtro/dravtro.man").string())), "ran dravtro/dravtro.man\n");
  fs::remove_all(base);
}

}  // namespace
