// The light-bar menu: moves with and without wrap, picks by key and by
// first letter, Esc.
#include "lightbar_menu.h"

#include "form_fixture.h"
#include "form_keys.h"

namespace {

using namespace keys;

const form::MenuItem kItems[] = {
    {6, 24, "Courier      "}, {7, 24, "Artist       "}, {8, 24, "Composer     "},
    {9, 24, "Documentation"}, {10, 24, "Software     "},
};

class LightbarMenuTest : public FormTest {
 protected:
  void SetUp() override {
    FormTest::SetUp();
    form::SETCOLOR("N/W,W+/N,,,W/N");
  }
  int lit_row() const {
    int lit = -1;
    for (const auto& item : kItems)
      if (io.attr_at(item.row, item.col) == 0x0F) {
        EXPECT_EQ(lit, -1) << "one item lit";
        lit = item.row;
      }
    return lit;
  }
};

TEST_F(LightbarMenuTest, KeysAndResults) {
  struct Case {
    const char* what;
    std::string typed;
    bool wrap;
    int result;
  };
  const Case cases[] = {
      {"Enter picks the first", Enter, true, 1},
      {"Down", Down + Enter, true, 2},
      {"Right", Right + Right + PgDn, true, 3},
      {"Up from the first wraps to the last", Up + Enter, true, 5},
      {"Down from the last wraps to the first", End + Down + PgUp, true, 1},
      {"without wrap Up stays", Up + Enter, false, 1},
      {"without wrap Down stays on the last", End + Down + Enter, false, 5},
      {"Home", Down + Down + Home + Enter, true, 1},
      {"Left", Down + Left + Enter, true, 1},
      {"C picks Courier, never Composer", "c", true, 1},
      {"capital S", "S", true, 5},
      {"a", Down + Down + "a", true, 2},
      {"d", "d", true, 4},
      {"letters of no item are ignored", "xo" + Down + Enter, true, 2},
      {"Esc picks nothing", Down + Esc, true, 0},
  };
  for (const Case& c : cases) {
    form::ModelIo fresh(c.typed);
    form::set_io(&fresh);
    form::MENU_WRAP(c.wrap);
    EXPECT_EQ(form::LIGHTBAR_MENU(kItems, 5, 1), c.result) << c.what;
    EXPECT_EQ(fresh.keys_left(), 0u) << c.what;
  }
  form::set_io(&io);
}

TEST_F(LightbarMenuTest, TheCurrentItemIsLitAndTheOthersInTheStandardColour) {
  keys(Up);
  EXPECT_THROW(form::LIGHTBAR_MENU(kItems, 5, 1), form::KeysUsedUp);
  EXPECT_EQ(lit_row(), 10) << "Up on Courier lights Software";
  EXPECT_EQ(io.text(6, 24, 13), "Courier      ");
  EXPECT_TRUE(run_has_attr(6, 24, 13, 0x70));
  EXPECT_TRUE(run_has_attr(10, 24, 13, 0x0F));
  keys(Down);
  EXPECT_THROW(form::LIGHTBAR_MENU(kItems, 5, 5), form::KeysUsedUp);
  EXPECT_EQ(lit_row(), 6) << "Down on Software lights Courier";
}

}  // namespace
