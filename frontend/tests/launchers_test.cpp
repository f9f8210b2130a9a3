// The launchers of items 1, 2 and 4: their lines with and without a sound
// card, the module drawn for the music runner, and entry 3 of the
// background modules never behind the application form.
#include <gtest/gtest.h>

#include "common/segment/clock.h"
#include "frontend.h"
#include "common/kit/kit.h"
#include "frontend_fixture.h"

namespace frontend_test {
namespace {

Lines application(const std::string& run) {
  return {{kPackDir, "cls"},
          {kPackDir, "cd dravapp"},
          {kAppDir, "CLS"},
          {kAppDir, "REN DRAV.DVK DRAV.EXE"},
          {kAppDir, run},
          {kAppDir, "exit"},
          {kAppDir, "if exist drav.dbf del drav.dbf"},
          {kAppDir, "REN DRAV.EXE DRAV.DVK"},
          {kAppDir, "cd.."}};
}

// Clocks that draw entry 3 ("lowtide") for the section; the form's
// replacement comes from the same clock: entry 1 for the first, 4 for the second.
constexpr Clock kEntry3ThenEntry1 = {"10:00:00.02", 8, 2, 10, 3, 3};
constexpr Clock kEntry3ThenEntry4 = {"10:00:00.06", 8, 3, 11, 3, 4};

TEST(Launchers, LinesOfEachSection) {
  struct Case {
    bool card;
    int item;
    Clock clock;
    Lines section;
  };
  const Case cases[] = {
      {false, 1, kClockA, {{kPackDir, "cls"}, {kPackDir, "state.com"}}},
      {false, 2, kClockA, {{kPackDir, "gifs.exe"}}},
      {false, 4, kClockA, application("drav.exe")},
      {true, 1, kClockA, {{kPackDir, "cls"}, {kPackDir, "intromod state.com dravmodz\\chipfire -q"}}},
      {true, 2, kClockA, {{kPackDir, "intromod gifs dravmodz\\chipfire -q"}}},
      {true, 4, kClockA, application("..\\intromod drav.exe ..\\dravmodz\\chipfire -q")},
      {true, 1, kClockB, {{kPackDir, "cls"}, {kPackDir, "intromod state.com dravmodz\\nightcab -q"}}},
      {true, 4, kClockB, application("..\\intromod drav.exe ..\\dravmodz\\nightcab -q")},
      // Entry 3 plays behind items 1 and 2 like any other, never behind the form.
      {true, 1, kEntry3ThenEntry1, {{kPackDir, "cls"}, {kPackDir, "intromod state.com dravmodz\\lowtide -q"}}},
      {true, 2, kEntry3ThenEntry4, {{kPackDir, "intromod gifs dravmodz\\lowtide -q"}}},
      {true, 4, kEntry3ThenEntry1, application("..\\intromod drav.exe ..\\dravmodz\\neonrain -q")},
      {true, 4, kEntry3ThenEntry4, application("..\\intromod drav.exe ..\\dravmodz\\starhop -q")},
  };
  for (const auto& c : cases) {
    Pack p;
    // The section, the wait ended by x, the menu again; then the keyboard ends.
    auto r = p.run((c.card ? kCard : kNoCard) + times(c.item - 1, terminal_key::Down) + terminal_key::Enter + "x", c.clock);
    size_t before = (c.card ? start_with_card("sb") : start_no_card()).size() + menu().size();
    EXPECT_EQ(from(r, before), join({c.section, menu()}))
        << "card " << c.card << " item " << c.item << " clock " << c.clock.value;
  }
}

TEST(Launchers, ApplicationFormIsRunnableOnlyForItsRunAndItsWorkingFileGoes) {
  Pack p;
  p.drive.write_file("DRAVPACK/dravapp/drav.dbf", "left behind");
  p.drive.write_file("DRAVPACK/dravapp/RIVERS.DVK", "a finished application");
  auto r = p.run(kNoCard + times(3, terminal_key::Down) + terminal_key::Enter + "x" + terminal_key::Up + kLastEsc);
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(p.drive.list("DRAVPACK/dravapp"), (std::vector<std::string>{"DRAV.DVK", "RIVERS.DVK"}));
  EXPECT_EQ(p.drive.read_file("DRAVPACK/dravapp/RIVERS.DVK"), "a finished application");
}

// The form's module for each draw of the replacement; the clock is set so
// that the draw of 0..4 comes out as wanted.
pack_clock::TimeOfDay g_time;
pack_clock::TimeOfDay fixed_time() { return g_time; }

TEST(Launchers, EntryThreeIsReplacedByEachOfTheOtherFive) {
  pack_clock::set_source(fixed_time);
  const std::string_view expected[5] = {"chipfire", "neonrain", "starhop", "ironbeat", "nightcab"};  // entries 2,1,4,5,6
  for (uint32_t k = 0; k < 5; ++k) {
    bool found = false;
    for (int h = 0; h < 100 && !found; ++h) {
      g_time = {10, 0, 0, h};
      found = ClockRandom(5) == k;
    }
    ASSERT_TRUE(found) << k;
    EXPECT_EQ(ModuleBehindForm("lowtide"), expected[k]) << k;
    for (std::string_view other : {"neonrain", "chipfire", "starhop", "ironbeat", "nightcab"})
      EXPECT_EQ(ModuleBehindForm(other), other) << k;
  }
  pack_clock::set_source(nullptr);
}

}  // namespace
}  // namespace frontend_test
