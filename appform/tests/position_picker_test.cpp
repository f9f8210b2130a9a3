// The position picker and check on page 2.
#include "position_picker.h"

#include "applicant.h"
#include "drawing.h"
#include "form_fixture.h"
#include "form_keys.h"
#include "pages.h"

namespace {

using namespace keys;
using drav::APPLICANT;

class PickerTest : public FormTest {
 protected:
  void SetUp() override {
    FormTest::SetUp();
    drav::INIT_VARS();
  }
  // The screen of page 2 as drawn, before the picker opens.
  screen::Model page_as_drawn() {
    form::ModelIo plain;
    form::set_io(&plain);
    drav::DRAW_PAGE2();
    form::GETLIST.clear();
    form::set_io(&io);
    return plain.model;
  }
  void expect_region_as(const screen::Model& m, bool skip_programming_field) {
    for (int r = 5; r <= 11; ++r)
      for (int c = 23; c <= 37; ++c) {
        if (skip_programming_field && r == 6 && c >= 24) continue;
        ASSERT_EQ(io.model.cells[r][c].ch, m.cells[r][c].ch) << r << "," << c;
        ASSERT_EQ(io.model.cells[r][c].attr, m.cells[r][c].attr) << r << "," << c;
      }
  }
};

TEST_F(PickerTest, OpensOnEnteringPageTwoWithCourierLit) {
  EXPECT_THROW(drav::DO_PAGE2(), form::KeysUsedUp);  // stops inside the menu
  EXPECT_EQ(row(5, 23, 15), "┌─────────────┐");
  EXPECT_EQ(row(11, 23, 15), "└─────────────┘");
  EXPECT_EQ(row(6, 23, 15), "│Courier      │");
  EXPECT_EQ(row(9, 23, 15), "│Documentation│");
  EXPECT_TRUE(run_has_attr(6, 24, 13, 0x0F)) << "lit: bright white on black";
  EXPECT_TRUE(run_has_attr(7, 24, 13, 0x70)) << "the others black on white";
  EXPECT_EQ(attr(5, 23), 0x70);
}

TEST_F(PickerTest, CPicksCourierAndTheCursorGoesOn) {
  keys("c" + std::string("c++") + Esc);
  drav::DO_PAGE2();
  EXPECT_EQ(APPLICANT.MPOSITION.value(), "C");
  EXPECT_EQ(io.text(4, 25, 13), "Courier      ");
  EXPECT_EQ(APPLICANT.MPROG.value(), std::string(30, ' ')) << "typed into the programming field, then Esc";
  EXPECT_EQ(io.bells, 0);
}

TEST_F(PickerTest, ComposerWritesItsNameAndTheFieldHoldsO) {
  keys(Down + Down + Enter + Esc);
  drav::DO_PAGE2();
  EXPECT_EQ(APPLICANT.MPOSITION.value(), "O");
  EXPECT_EQ(io.text(4, 23, 1), "O");
  EXPECT_EQ(io.text(4, 25, 13), "Composer     ");
  EXPECT_TRUE(run_has_attr(4, 25, 13, kStandard)) << "in the standard colour of the page";
}

TEST_F(PickerTest, EscOnAFirstVisitLeavesTheFieldBlankTonesAndKeepsTheCursor) {
  screen::Model drawn = page_as_drawn();
  keys(Esc);
  EXPECT_THROW(drav::DO_PAGE2(), form::KeysUsedUp);
  EXPECT_EQ(io.bells, 1);
  EXPECT_EQ(io.waited_ticks, 2) << "TONE(100, 2)";
  EXPECT_EQ(io.model.row, 4);
  EXPECT_EQ(io.model.col, 23) << "the cursor stays in the position field";
  EXPECT_EQ(APPLICANT.MPOSITION.value(), " ");
  EXPECT_EQ(io.text(4, 25, 13), std::string(13, ' ')) << "nothing written next to the field";
  expect_region_as(drawn, false);
}

TEST_F(PickerTest, AfterEscInTheMenuALetterTypedIntoTheFieldIsChecked) {
  keys(Esc + "d" + Esc);
  drav::DO_PAGE2();
  EXPECT_EQ(APPLICANT.MPOSITION.value(), "D") << "a small d becomes D, which the check accepts";
  EXPECT_EQ(io.bells, 1);
}

TEST_F(PickerTest, ARefusedXIsKeptWhenPageTwoIsLeftWithEsc) {
  keys(Esc + "x" + Esc);
  drav::DO_PAGE2();
  EXPECT_EQ(APPLICANT.MPOSITION.value(), "X");
  EXPECT_EQ(io.bells, 2) << "the blank and the X were both refused";
  EXPECT_EQ(form::LASTKEY(), 27);
}

TEST_F(PickerTest, OnlyEscLeavesAFieldTheCheckRefuses) {
  keys(Esc + Up + Down + Tab + Enter + PgUp + PgDn + Esc);
  drav::DO_PAGE2();
  EXPECT_EQ(io.bells, 7);
  EXPECT_EQ(io.keys_left(), 0u);
  EXPECT_EQ(APPLICANT.MPOSITION.value(), " ");
}

TEST_F(PickerTest, TheBoxAreaLooksAsBeforeOnceThePickIsMade) {
  screen::Model drawn = page_as_drawn();
  keys("d");
  EXPECT_THROW(drav::DO_PAGE2(), form::KeysUsedUp);  // now in the programming field
  EXPECT_EQ(io.model.row, 6);
  EXPECT_EQ(io.model.col, 24);
  expect_region_as(drawn, true);
  EXPECT_TRUE(run_has_attr(6, 24, 14, kEnhanced));
}

TEST_F(PickerTest, UpFromTheProgrammingFieldOpensTheMenuAgainAndKeepsTheOldName) {
  keys("a" + Up);
  EXPECT_THROW(drav::DO_PAGE2(), form::KeysUsedUp);
  EXPECT_EQ(io.text(4, 25, 13), "Artist       ");
  EXPECT_EQ(row(6, 23, 15), "│Courier      │") << "the menu is open again";
  form::GETLIST.clear();

  keys("a" + Up + "s" + Esc);
  drav::DO_PAGE2();
  EXPECT_EQ(APPLICANT.MPOSITION.value(), "S");
  EXPECT_EQ(io.text(4, 25, 13), "Software     ");
}

TEST(ToneAndTypeAhead, BelowTwentyHertzOnlyWaitsAndSemicolonsAreEnter) {
  form::ModelIo io("z");
  form::set_io(&io);
  form::TONE(100, 2);
  form::TONE(19, 3);
  EXPECT_EQ(io.bells, 1);
  EXPECT_EQ(io.waited_ticks, 5);
  form::STUFF_KEYS("a;b");  // queued before the keys still to come
  EXPECT_EQ(form::READ_KEY(), 'a');
  EXPECT_EQ(form::READ_KEY(), 13);
  form::STUFF_KEYS("c");    // empties what was queued first
  EXPECT_EQ(form::READ_KEY(), 'c');
  EXPECT_EQ(form::READ_KEY(), 'z');
  EXPECT_EQ(form::LASTKEY(), 'z');
  form::set_io(nullptr);
}

TEST(PositionCheck, AcceptsTheFiveLettersExactly) {
  form::ModelIo io;
  form::set_io(&io);
  for (const char* ok : {"C", "A", "O", "D", "S"}) EXPECT_TRUE(drav::CHK_POS(ok)) << ok;
  for (const char* bad : {" ", "c", "X", "", "CA"}) EXPECT_FALSE(drav::CHK_POS(bad)) << bad;
  EXPECT_EQ(io.bells, 5);
  form::set_io(nullptr);
}

}  // namespace
