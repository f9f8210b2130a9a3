// packview on a pack made from real files: what opening finds (the
// archive's order, nested ZIPs as folders, every bad entry named with its
// reason and the rest still there, nothing written outside the private
// directory), and the program itself: its card, its list, a tall picture
// scrolled to its top and its end, the slideshow with music under it.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "art_view.h"
#include "harness.h"
#include "pack_files.h"

namespace {
namespace fs = std::filesystem;

class PackTest : public testing::Test {
 protected:
  void SetUp() override {
    tmp_ = fs::temp_directory_path() / ("packview-test-" + std::to_string(getpid()) + "-" +
                                        testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(tmp_);
    fs::create_directories(tmp_ / "work");
    zip_ = (tmp_ / "demo.zip").string();
    const std::string command = "/usr/bin/python3 " + std::string(PACKVIEW_TEST_DIR) + "/make_pack.py " +
                                harness::shell_quote(zip_) + " " + harness::shell_quote(harness::corpus_path(""));
    ASSERT_EQ(std::system(command.c_str()), 0);
    setenv("TMPDIR", (tmp_ / "work").c_str(), 1);
  }
  void TearDown() override {
    unsetenv("TMPDIR");
    fs::remove_all(tmp_);
  }
  const packview::Entry* find(const packview::Pack& p, const std::string& name) {
    for (const auto& e : p.entries)
      if (e.name == name) return &e;
    return nullptr;
  }
  fs::path tmp_;
  std::string zip_;
};

TEST_F(PackTest, OpeningListsEveryFileInTheArchivesOrderWithItsKindAndProblem) {
  std::string error;
  auto pack = packview::open_pack(zip_, error);
  ASSERT_TRUE(pack) << error;
  std::vector<std::string> names;
  for (const auto& e : pack->entries) names.push_back(e.name);
  const std::vector<std::string> first = {"FILE_ID.DIZ", "LOF1.ANS", "US-PATH.ANS", "CL-AL05.ANS", "WNTR.ASC",
                                          "HOPPER.GIF", "LIND.MOD", "EXTRA.ZIP", "EXTRA.ZIP/JAH-MENU.ANS",
                                          "EXTRA.ZIP/README.TXT"};
  ASSERT_GE(names.size(), first.size());
  EXPECT_EQ(std::vector<std::string>(names.begin(), names.begin() + first.size()), first);
  EXPECT_EQ(names.back(), "LAST.NFO");  // the rest of the pack after every bad entry
  EXPECT_EQ(pack->card, 0);

  const packview::Entry* tall = find(*pack, "US-PATH.ANS");
  ASSERT_TRUE(tall && tall->has_sauce);
  EXPECT_EQ(tall->sauce.title, "Pathology of Power");
  EXPECT_TRUE(tall->sauce.ice());
  EXPECT_EQ(find(*pack, "EXTRA.ZIP/JAH-MENU.ANS")->depth, 1);
  EXPECT_EQ(find(*pack, "EXTRA.ZIP/JAH-MENU.ANS")->sauce.title, "menu");
  EXPECT_EQ(find(*pack, "LIND.MOD")->kind, packview::Kind::Module);

  struct Bad {
    const char* name;
    const char* starts;
  } bad[] = {{"BROKEN.ANS", "damaged"}, {"FAKE.GIF", "not a GIF"}, {"PAGE.ZIP", "not a ZIP"}};
  for (const Bad& b : bad) {
    const packview::Entry* e = find(*pack, b.name);
    ASSERT_TRUE(e) << b.name;
    EXPECT_EQ(e->problem.rfind(b.starts, 0), 0u) << b.name << ": " << e->problem;
    EXPECT_FALSE(e->showable());
  }
  // The name that would leave the directory is refused, never written.
  bool refused = false;
  for (const auto& e : pack->entries)
    if (e.name.find("ESCAPE") != std::string::npos) refused = e.problem.rfind("refused", 0) == 0 && e.host.empty();
  EXPECT_TRUE(refused);
  // ZIPs inside ZIPs stop at the depth packview opens.
  bool too_deep = false;
  for (const auto& e : pack->entries) too_deep |= e.problem == "nested too deep";
  EXPECT_TRUE(too_deep);

  // Everything written lies in the private directory, mode 0700.
  std::vector<fs::path> top(fs::directory_iterator(tmp_ / "work"), fs::directory_iterator());
  ASSERT_EQ(top.size(), 1u);
  EXPECT_EQ(fs::path(pack->work_dir), top[0]);
  struct stat st;
  ASSERT_EQ(stat(pack->work_dir.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  EXPECT_FALSE(fs::exists(tmp_ / "ESCAPE.ANS"));
  EXPECT_FALSE(fs::exists(tmp_ / "work" / "ESCAPE.ANS"));
  pack.reset();
  EXPECT_TRUE(fs::is_empty(tmp_ / "work"));
}

TEST_F(PackTest, AFileThatIsNoZipIsRefusedWithItsReason) {
  std::ofstream(tmp_ / "page.zip") << "<html></html>";
  std::string error;
  EXPECT_FALSE(packview::open_pack((tmp_ / "page.zip").string(), error));
  EXPECT_NE(error.find("not a ZIP"), std::string::npos) << error;
  EXPECT_FALSE(packview::open_pack((tmp_ / "none.zip").string(), error));
  EXPECT_NE(error.find("no such file"), std::string::npos) << error;
}

// The program, with its keys scripted: when they run out it ends as by the
// break key and leaves its screen in the console for the test to read.
class ProgramTest : public PackTest {
 protected:
  harness::Result run(const std::string& keys, std::map<std::string, std::string> env = {}) {
    env["PACK_AUDIO"] = env.count("PACK_AUDIO") ? env["PACK_AUDIO"] : "none";
    env["TMPDIR"] = (tmp_ / "work").string();
    return drive_.run(harness::bin_path("packview"), {.keys = keys, .env = env, .log_commands = false}, {zip_});
  }
  harness::Drive drive_;
};

const std::string kEnter = "\r", kDown = "\x1B[B", kHome = "\x1B[H", kEnd = "\x1B[F";

TEST_F(ProgramTest, TheCardFirstThenTheListWithWhatSauceSays) {
  harness::Result card = run("");
  EXPECT_NE(card.row_text(0).find("DEMO PACK 1994"), std::string::npos) << card.row_text(0);
  EXPECT_EQ(card.attr_at(0, 2), 0x0E);  // bright yellow, as the card's ANSI says

  harness::Result list = run(kEnter);
  EXPECT_NE(list.row_text(0).find("demo.zip"), std::string::npos);
  std::string all;
  for (int r = 4; r < 22; ++r) all += list.row_text(r) + "\n";
  EXPECT_NE(all.find("Pathology of Power"), std::string::npos) << all;
  EXPECT_NE(all.find("Line of Fire"), std::string::npos);
  EXPECT_NE(all.find("not a GIF"), std::string::npos);
  EXPECT_NE(all.find("  JAH-MENU.ANS"), std::string::npos);  // nested, indented
  // Nothing is left behind in TMPDIR when the program ends.
  EXPECT_TRUE(fs::is_empty(tmp_ / "work"));
}

TEST_F(ProgramTest, ItIsStartedFromTheInterpretersPromptWithADosPath) {
  fs::copy_file(zip_, drive_.root() + "/DEMO.ZIP");
  const std::string bin = fs::path(harness::bin_path("packview")).parent_path().string();
  harness::Result r = drive_.run(harness::bin_path("doscmd"),
                                 {.keys = "", .env = {{"PATH", bin + ":/usr/bin:/bin"}, {"PACK_AUDIO", "none"},
                                                      {"TMPDIR", (tmp_ / "work").string()}},
                                  .log_commands = false},
                                 {"/C", "packview C:\\DEMO.ZIP"});
  EXPECT_NE(r.row_text(0).find("DEMO PACK 1994"), std::string::npos) << r.row_text(0) << r.errors;
}

TEST_F(ProgramTest, ATallPictureScrollsToItsTopAndItsEnd) {
  std::string error;
  auto pack = packview::open_pack(zip_, error);
  ASSERT_TRUE(pack);
  const packview::Entry* tall = nullptr;
  for (const auto& e : pack->entries)
    if (e.name == "US-PATH.ANS") tall = &e;
  ASSERT_TRUE(tall);
  const packview::Canvas canvas = packview::canvas_of(*tall, packview::art_bytes(*tall));
  ASSERT_GT(canvas.rows(), 100);

  const std::string to_picture = kEnter + kDown + kDown + kEnter;
  for (const auto& [keys, top] : {std::pair{to_picture + kHome, 0}, std::pair{to_picture + kEnd, canvas.rows() - 25},
                                  std::pair{to_picture + kHome + kDown + kDown, 2}}) {
    SCOPED_TRACE(top);
    harness::Result r = run(keys);
    int differ = 0;
    for (int row = 0; row < 25; ++row)
      for (int col = row == 0 ? 2 : 0; col < 80; ++col) {  // the break key's "^C" in the corner
        const screen::Cell want = canvas.at(top + row, col), got = r.screen.cells[row][col];
        differ += want.ch != got.ch || want.attr != got.attr;
      }
    EXPECT_EQ(differ, 0);
    EXPECT_TRUE(r.ice_colours);  // the picture's SAUCE asks for them
  }
}

TEST_F(ProgramTest, TheSlideshowPlaysTheFirstModuleAndEndsAtAKey) {
  const std::string wav = (tmp_ / "music.wav").string();
  harness::Result r = run(kEnter + "S" + "x", {{"PACK_AUDIO", "wav:" + wav}});
  EXPECT_NE(r.row_text(24).find("Slideshow stopped."), std::string::npos) << r.row_text(24);
  std::error_code ec;
  // The key came at once: the music had started (its file is there).
  std::ifstream in(wav, std::ios::binary);
  char riff[4] = {};
  in.read(riff, 4);
  EXPECT_EQ(std::string(riff, 4), "RIFF") << "the module did not start";
}

}  // namespace
