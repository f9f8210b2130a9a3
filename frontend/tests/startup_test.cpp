// Start-up and shutdown: the sound-card question, the device menu, the
// intro and outro, and the shipped names given back.
#include <gtest/gtest.h>

#include "frontend_fixture.h"

namespace frontend_test {
namespace {

const std::vector<std::string> kShippedTools = {"playmus.dvk", "art.dvk", "state.use"};
const std::vector<std::string> kRunnableTools = {"intromod.exe", "gifs.exe", "state.com"};

void expect_files(const Pack& p, const std::vector<std::string>& present, const std::vector<std::string>& absent,
                 const std::string& what) {
  for (const auto& f : present) EXPECT_TRUE(p.drive.exists("DRAVPACK/" + f)) << what << ": " << f;
  for (const auto& f : absent) EXPECT_FALSE(p.drive.exists("DRAVPACK/" + f)) << what << ": " << f;
}

TEST(StartUp, NoSoundCardRenamesThreeToolsAndBackWithoutDeviceMenuOrIntro) {
  for (const std::string answer : {"n\r", "N\r"}) {
    Pack p;
    auto r = p.run(answer + terminal_key::Up + kLastEsc);  // Esc on "5. Exit"
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.lines, join({start_no_card(), menu(), shut_down_no_card()})) << answer;
    EXPECT_EQ(count_written(r, "patible type"), 0) << "no device menu";
    expect_files(p, kShippedTools, kRunnableTools, answer);
    expect_files(p, {"dravtro/dravtro.man", "dravtro/sb.cfg"}, {"dravtro/vpreg.exe", "dravtro/vpreg.cfg"}, answer);
  }
}

TEST(StartUp, SoundCardPlaysIntroAndOutroAndRenamesBackInOrder) {
  Pack p;
  auto r = p.run(kCard + terminal_key::Up + kLastEsc);
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.lines, join({start_with_card("sb"), menu(), shut_down_with_card("sb")}));
  expect_files(p, {"playmus.dvk", "art.dvk", "state.use", "dravtro/dravtro.man", "dravtro/sb.cfg"},
              {"intromod.exe", "gifs.exe", "state.com", "dravtro/vpreg.exe", "dravtro/vpreg.cfg"}, "after the run");
}

// The answers typed and how often the device menu is drawn for them: a
// line end left in the typed line is two rejected answers, and only when
// the line is used up does the menu wait for the keyboard.
TEST(StartUp, DeviceMenuIsDrawnOncePerAnswerItReads) {
  struct Case {
    const char* keys;
    int draws;
    const char* config;
  };
  const Case cases[] = {
      {"y1\r", 1, "sb"},            // both questions answered by one line
      {"y\r2\r", 3, "sb20"},        // 13 and 10 rejected, the third waits
      {"Y\r0\rx\r3\r", 9, "sbpro"}, // 0 and x are no devices
      {"yes\r4\r", 5, "adlib"},     // e, s, 13, 10 rejected
      {"y\r5\r", 3, "pcspkr"},
      {"y6\r", 1, "daclpt"},
      {"y7\r", 1, "sdaclpt"},
      {"y8\r", 1, "sbdaclpt"},
      {"y9\r", 1, "stin1"},
  };
  for (const auto& c : cases) {
    Pack p;
    auto r = p.run(c.keys + terminal_key::Up + kLastEsc);
    EXPECT_EQ(r.status, 0) << c.keys;
    EXPECT_EQ(count_written(r, "patible type"), c.draws) << c.keys;
    EXPECT_EQ(r.lines, join({start_with_card(c.config), menu(), shut_down_with_card(c.config)})) << c.keys;
    EXPECT_TRUE(p.drive.exists(std::string("DRAVPACK/dravtro/") + c.config + ".cfg")) << c.keys;
  }
}

TEST(StartUp, YAndEnterWaitsOnlyAtTheThirdDeviceMenu) {
  // With nothing typed after "y" Enter, the third draw waits, and the
  // keyboard's end ends the program there.
  Pack p;
  auto r = p.run("y\r");
  EXPECT_EQ(r.status, 255);
  EXPECT_EQ(count_written(r, "patible type"), 3);
  EXPECT_EQ(r.lines, start_no_card());
}

TEST(StartUp, QuestionAsksAgainForOtherAnswers) {
  // x, 13 and 10 are rejected: four questions in all before n.
  Pack p;
  auto r = p.run("x\rn\r" + terminal_key::Up + kLastEsc);
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(count_written(r, "und c"), 4);
  EXPECT_EQ(r.lines, join({start_no_card(), menu(), shut_down_no_card()}));
}

TEST(StartUp, DeviceNineSettingsAreVpregCfgWhileTheFrontEndRuns) {
  // The keyboard's end at the main menu ends the program as the break key
  // does (status 255, no shutdown step): the runnable names stay.
  Pack p;
  auto r = p.run("y9\r");
  EXPECT_EQ(r.status, 255);
  EXPECT_EQ(r.lines, join({start_with_card("stin1"), menu()}));
  expect_files(p, {"intromod.exe", "gifs.exe", "state.com", "dravtro/vpreg.exe", "dravtro/vpreg.cfg"},
              {"playmus.dvk", "art.dvk", "state.use", "dravtro/dravtro.man", "dravtro/stin1.cfg"}, "while running");
  EXPECT_EQ(p.drive.read_file("DRAVPACK/dravtro/vpreg.cfg"), "device settings stin1\n");

  // The next run finds the runnable names: its renames only complain, and
  // its shutdown gives every shipped name back.
  auto again = p.run("y9\r" + terminal_key::Up + kLastEsc);
  EXPECT_EQ(again.status, 0);
  expect_files(p, {"playmus.dvk", "art.dvk", "state.use", "dravtro/dravtro.man", "dravtro/stin1.cfg"},
              {"intromod.exe", "gifs.exe", "state.com", "dravtro/vpreg.exe", "dravtro/vpreg.cfg"}, "after the next run");
}

}  // namespace
}  // namespace frontend_test
