// packview in a real terminal: the slideshow with the pack's music under
// it ends at a key, and leaving gives the terminal back as it was.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "harness.h"
#include "tmux.h"

namespace {
namespace fs = std::filesystem;

TEST(PackviewPane, TheSlideshowEndsAtAKeyAndTheTerminalIsGivenBack) {
  const fs::path tmp = fs::temp_directory_path() / ("packview-pane-" + std::to_string(getpid()));
  fs::remove_all(tmp);
  fs::create_directories(tmp / "work");
  const std::string zip = (tmp / "demo.zip").string();
  ASSERT_EQ(std::system(("/usr/bin/python3 " + std::string(PACKVIEW_TEST_DIR) + "/make_pack.py " + harness::shell_quote(zip) +
                         " " + harness::shell_quote(harness::corpus_path("")))
                            .c_str()),
            0);
  const std::string wav = (tmp / "music.wav").string();
  harness::TmuxPane pane("stty -a > " + harness::shell_quote((tmp / "before").string()) + "; TMPDIR=" +
                         harness::shell_quote((tmp / "work").string()) + " PACK_AUDIO=wav:" + harness::shell_quote(wav) + " " +
                         harness::shell_quote(harness::bin_path("packview")) + " " + harness::shell_quote(zip) +
                         "; echo \"ended $?\"; stty -a > " + harness::shell_quote((tmp / "after").string()) + "; sleep 60");
  ASSERT_TRUE(pane.wait_for("DEMO PACK 1994")) << pane.capture();
  pane.press("Enter");
  ASSERT_TRUE(pane.wait_for("Pathology of Power")) << pane.capture();
  pane.type("S");
  EXPECT_EQ(pane.format("#{alternate_on}"), "1");
  // The music runs under the pictures.
  for (int i = 0; i < 100 && (!fs::exists(wav) || fs::file_size(wav) <= 44); ++i) usleep(20000);
  EXPECT_GT(fs::file_size(wav), 44u);
  pane.type("x");
  ASSERT_TRUE(pane.wait_for("Slideshow stopped.")) << pane.capture();
  pane.press("Escape");
  ASSERT_TRUE(pane.wait_for("ended 0")) << pane.capture();
  for (int i = 0; i < 100 && !fs::exists(tmp / "after"); ++i) usleep(20000);
  EXPECT_EQ(pane.format("#{alternate_on}"), "0");
  EXPECT_EQ(harness::shell_output("cat " + harness::shell_quote((tmp / "before").string())),
            harness::shell_output("cat " + harness::shell_quote((tmp / "after").string())));
  EXPECT_TRUE(fs::is_empty(tmp / "work"));
  fs::remove_all(tmp);
}

}  // namespace
