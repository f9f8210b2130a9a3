// The field editor from a string of keys into a screen model: the key
// table, the pictures, storing on leaving, Esc, WHEN and VALID, and how the
// read ends.
#include "field_editor.h"

#include <cstring>

#include "form_fixture.h"
#include "drawing.h"
#include "form_keys.h"

namespace {

using form::EntryVariable;
using namespace keys;

class FieldEditorTest : public FormTest {};

// One field alone on the screen at row 5, column 10, edited from `typed`.
struct Case {
  const char* what;
  EntryVariable var;
  const char* picture;
  std::string typed;
  const char* text;   // the variable's text afterwards (character fields)
  long number;        // the number afterwards (numeric fields)
  int last_key;
};

EntryVariable chars(int width, const char* initial = "") {
  EntryVariable v = EntryVariable::character(width);
  v.set_text(initial);
  return v;
}
EntryVariable digits(int width, long initial = 0) {
  EntryVariable v = EntryVariable::numeric(width);
  v.number = initial;
  return v;
}

const int kEnterKey = 13, kEscKey = 27;

TEST_F(FieldEditorTest, KeyTable) {
  const Case cases[] = {
      {"letters become capitals in @!", chars(10), "@!", "ab1-c\x82" + Enter, "AB1-C\x90    ", 0, kEnterKey},
      {"overwrite is the starting mode", chars(6, "ABCDEF"), "@!", "xy" + Enter, "XYCDEF", 0, kEnterKey},
      {"Ins inserts", chars(6, "ABCD"), "@!", Ins + "xy" + Enter, "XYABCD", 0, kEnterKey},
      {"insert refuses a character that would push one out", chars(4, "ABCD"), "@!", Ins + "x" + Enter, "ABCD", 0, kEnterKey},
      {"Left and Right", chars(6, "ABCDEF"), "@!", Right + Right + Left + "x" + Enter, "AXCDEF", 0, kEnterKey},
      {"Home and End", chars(8, "ABC"), "@!", End + "d" + Home + "z" + Enter, "ZBCD    ", 0, kEnterKey},
      {"Backspace deletes left of the cursor", chars(6, "ABCDEF"), "@!", Right + Right + Backspace + Enter, "ACDEF ", 0, kEnterKey},
      {"Backspace at the start does nothing", chars(3, "ABC"), "@!", Backspace + Enter, "ABC", 0, kEnterKey},
      {"Del deletes under the cursor", chars(6, "ABCDEF"), "@!", Right + Del + Enter, "ACDEF ", 0, kEnterKey},
      {"Ctrl-Y deletes to the end", chars(8, "ABC DEF"), "@!", Right + CtrlY + Enter, "A       ", 0, kEnterKey},
      {"Ctrl-T deletes the word to the right", chars(12, "ONE TWO SIX"), "@!", CtrlRight + CtrlT + Enter, "ONE SIX     ", 0, kEnterKey},
      {"Ctrl-Backspace deletes the word to the left", chars(12, "ONE TWO SIX"), "@!", CtrlRight + CtrlRight + CtrlBackspace + Enter, "ONE SIX     ", 0, kEnterKey},
      {"Ctrl-Right and Ctrl-Left move by words", chars(12, "ONE TWO SIX"), "@!", CtrlRight + CtrlRight + CtrlLeft + "x" + Enter, "ONE XWO SIX ", 0, kEnterKey},
      {"Ctrl-U brings back the value at entry", chars(6, "ABC"), "@!", "xyz" + CtrlU + "q" + Enter, "QBC   ", 0, kEnterKey},
      {"control keys are ignored", chars(4), "@!", std::string("\x01\x02\x05") + "a" + Enter, "A   ", 0, kEnterKey},
      {"Esc gives up the field's edit", chars(6, "ABC"), "@!", "xyz" + Esc, "ABC   ", 0, kEscKey},
      {"filling the field leaves it", chars(3), "@!", "abc", "ABC", 0, 'c'},
      {"! takes one character as a capital", chars(1), "!", "d", "D", 0, 'd'},
      {"! takes any character", chars(1), "!", "%", "%", 0, '%'},
      {"99 takes only digits", digits(2), "99", "a5" + Enter, nullptr, 5, kEnterKey},
      {"99 filled by two digits", digits(2, 7), "99", "25", nullptr, 25, '5'},
      {"the first digit starts a number anew", digits(5, 14400), "99999", "96" + Enter, nullptr, 96, kEnterKey},
      {"a digit after moving edits the number", digits(5, 14400), "99999", End + "8" , nullptr, 14408, '8'},
      {"99999 refuses letters and signs", digits(5), "99999", "1x-2 3" + Enter, nullptr, 123, kEnterKey},
      {"a point puts the digits before the units", digits(5), "99999", "12." + Enter, nullptr, 12, kEnterKey},
      {"an untouched number stays 0", digits(5), "99999", Enter, nullptr, 0, kEnterKey},
      {"phone: digits only, signs kept", chars(13), "(999)999-9999", "555a1234567", "(555)123-4567", 0, '7'},
      {"phone: Right passes over the signs", chars(13), "(999)999-9999", Right + Right + Right + "9" + Enter, "(   )9  -    ", 0, kEnterKey},
      {"phone never edited keeps its blanks", chars(13), "(999)999-9999", Enter, "             ", 0, kEnterKey},
      {"phone: Del moves the digits across the signs", chars(13, "(555)123-4567"), "(999)999-9999", Del + Enter, "(551)234-567 ", 0, kEnterKey},
  };
  for (const Case& c : cases) {
    form::ModelIo fresh(c.typed);
    form::set_io(&fresh);
    form::GETLIST.clear();
    EntryVariable v = c.var;
    form::PLACE_FIELD(5, 10, v, "v", c.picture);
    form::READMODAL(form::GETLIST);
    if (c.text) EXPECT_EQ(std::string(v.value()), c.text) << c.what;
    else EXPECT_EQ(v.number, c.number) << c.what;
    EXPECT_EQ(form::LASTKEY(), c.last_key) << c.what;
    EXPECT_EQ(fresh.keys_left(), 0u) << c.what << ": the read ended early";
  }
  form::set_io(&io);
}

// Three fields on a row, for the moves between fields.
class ThreeFields : public FieldEditorTest {
 protected:
  void SetUp() override {
    FieldEditorTest::SetUp();
    a = chars(5);
    b = chars(5);
    c = chars(5);
    form::PLACE_FIELD(2, 0, a, "a", "@!");
    form::PLACE_FIELD(2, 10, b, "b", "@!");
    form::PLACE_FIELD(2, 20, c, "c", "@!");
  }
  EntryVariable a, b, c;
};

TEST_F(ThreeFields, EnterTabDownGoOnAndUpShiftTabGoBack) {
  keys("1" + Enter + "2" + Tab + "3" + Up + "x" + ShiftTab + "y" + Down + Down + "z" + Enter);
  form::READMODAL(form::GETLIST);
  EXPECT_EQ(a.value(), "Y    ");
  EXPECT_EQ(b.value(), "X    ");
  EXPECT_EQ(c.value(), "Z    ");
  EXPECT_EQ(form::LASTKEY(), kEnterKey);
}

TEST_F(ThreeFields, GoingAboveTheFirstOrPastTheLastEndsTheRead) {
  keys("1" + Up);
  form::READMODAL(form::GETLIST);
  EXPECT_EQ(form::LASTKEY(), form::key::Up);
  EXPECT_EQ(a.value(), "1    ") << "the field is stored when left by Up";
  keys(Tab + Tab + ShiftTab + Tab + Tab);
  form::READMODAL(form::GETLIST);
  EXPECT_EQ(form::LASTKEY(), form::key::Tab);
  EXPECT_EQ(io.keys_left(), 0u);
}

TEST_F(ThreeFields, WithoutReadExitTheArrowsStayAtTheEnds) {
  form::READEXIT(false);
  keys(Up + ShiftTab + "1" + Down + Down + Down + Tab + Tab + "3" + Enter);
  form::READMODAL(form::GETLIST);
  EXPECT_EQ(a.value(), "1    ");
  EXPECT_EQ(c.value(), "3    ");
  EXPECT_EQ(form::LASTKEY(), kEnterKey);
}

TEST_F(ThreeFields, PgUpPgDnCtrlWEndTheReadAndCtrlHomeGoesToTheFirst) {
  for (const std::string& end : {PgUp, PgDn, CtrlW}) {
    keys("1" + Tab + "2" + end);
    form::READMODAL(form::GETLIST);
    EXPECT_EQ(b.value(), "2    ") << "stored before the read ends";
    EXPECT_EQ(io.keys_left(), 0u);
  }
  keys(Tab + Tab + CtrlHome + "q" + Tab + Esc);
  form::READMODAL(form::GETLIST);
  EXPECT_EQ(a.value(), "Q    ");
}

TEST_F(ThreeFields, EscGivesUpOnlyTheCurrentField) {
  keys("ab" + Tab + "cd" + Tab + "ef" + Esc);
  form::READMODAL(form::GETLIST);
  EXPECT_EQ(a.value(), "AB   ");
  EXPECT_EQ(b.value(), "CD   ");
  EXPECT_EQ(c.value(), "     ");
  EXPECT_EQ(io.text(2, 20, 5), "     ") << "the field shows its variable again";
  EXPECT_TRUE(run_has_attr(2, 20, 5, kUnselected));
}

TEST_F(ThreeFields, TheFieldBeingEditedIsInTheEnhancedColour) {
  keys(Tab);  // then the keys run out while the second field is edited
  EXPECT_THROW(form::READMODAL(form::GETLIST), form::KeysUsedUp);
  EXPECT_TRUE(run_has_attr(2, 0, 5, kUnselected));
  EXPECT_TRUE(run_has_attr(2, 10, 5, kEnhanced));
  EXPECT_TRUE(run_has_attr(2, 20, 5, kUnselected));
  EXPECT_EQ(io.model.row, 2);
  EXPECT_EQ(io.model.col, 10);
}

bool g_allow = false;
int g_valid_calls = 0;
bool valid_when_allowed(const EntryVariable&) {
  ++g_valid_calls;
  return g_allow;
}
bool never() { return false; }

TEST_F(FieldEditorTest, AFailedValidKeepsTheCursorButTheValueIsStored) {
  EntryVariable a = chars(3), b = chars(3);
  form::PLACE_FIELD(2, 0, a, "a", "@!", valid_when_allowed);
  form::PLACE_FIELD(2, 10, b, "b", "@!");
  g_allow = false;
  g_valid_calls = 0;
  keys("x" + Enter + Down + Up + Tab + PgDn + "y" + Esc);
  form::READMODAL(form::GETLIST);
  EXPECT_EQ(g_valid_calls, 5);
  EXPECT_EQ(a.value(), "X  ") << "stored before the check; the cursor stayed in the field";
  EXPECT_EQ(b.value(), "   ");
  EXPECT_EQ(form::LASTKEY(), kEscKey);
}

TEST_F(FieldEditorTest, AWhenHookReturningFalseSkipsTheField) {
  EntryVariable a = chars(3), b = chars(3), c = chars(3);
  form::PLACE_FIELD(2, 0, a, "a", "@!");
  form::PLACE_FIELD(2, 10, b, "b", "@!", nullptr, never);
  form::PLACE_FIELD(2, 20, c, "c", "@!");
  keys("a" + Enter + "c" + Up + "x" + Enter + Esc);
  form::READMODAL(form::GETLIST);
  EXPECT_EQ(a.value(), "X  ") << "skipped going back and forth";
  EXPECT_EQ(b.value(), "   ");
  EXPECT_EQ(c.value(), "C  ");
}

TEST_F(FieldEditorTest, TheStatusDisplayShowsInsertModeOnlyWhenOn) {
  EntryVariable a = chars(3);
  form::PLACE_FIELD(2, 0, a, "a", "@!");
  form::DISPBOX(0, 0, 24, 79, "\xC9\xCD\xBB\xBA\xBC\xCD\xC8\xBA ");
  keys(Ins + Esc);
  form::READMODAL(form::GETLIST);
  EXPECT_EQ(row(0, 60, 8), "════════") << "off: row 0 is never written";
  form::STATUS_DISPLAY(true);
  keys(Ins + Esc);
  form::READMODAL(form::GETLIST);
  EXPECT_EQ(io.text(0, 60, 8), std::string(form::kInsertIndicator));
}

// Found by the field editor's fuzz target: a number shown in a picture
// wider than 31 positions was copied from past the end of its digits.
TEST_F(FieldEditorTest, ANumberInAWidePictureShowsRightAligned) {
  EntryVariable v = digits(12, 8);
  const std::string picture(40, 'X');
  keys("123" + Enter);
  form::PLACE_FIELD(5, 10, v, "v", picture);
  EXPECT_EQ(io.text(5, 10, 40), std::string(39, ' ') + "8");
  form::READMODAL(form::GETLIST);
  EXPECT_EQ(v.number, 123);
  EXPECT_EQ(io.text(5, 10, 40), std::string(37, ' ') + "123");
}

TEST_F(FieldEditorTest, AnyByteTypedIntoAnyPictureKeepsTheFieldSound) {
  // Every code 1..255 (0 starts an extended key) into each picture.
  const char* pictures[] = {"@!", "!", "99", "99999", "(999)999-9999"};
  for (const char* picture : pictures) {
    EntryVariable v = std::string(picture).find('9') == 0 ? digits(static_cast<int>(std::strlen(picture)))
                                                          : chars(std::string(picture) == "!" ? 1 : 13);
    std::string all;
    for (int b = 1; b < 256; ++b)
      if (b != 27 && b != 13 && b != 9) all += static_cast<char>(b);
    form::ModelIo fresh(all + Esc);
    form::set_io(&fresh);
    form::GETLIST.clear();
    form::PLACE_FIELD(3, 70, v, "v", picture);
    form::READMODAL(form::GETLIST);
    if (v.numeric_kind()) {
      EXPECT_GE(v.number, 0) << picture;
    } else {
      EXPECT_EQ(v.value().size(), static_cast<size_t>(v.width)) << picture;
    }
    EXPECT_EQ(fresh.model.cells[3][69].ch, ' ') << picture << ": nothing drawn left of the field";
  }
  form::set_io(&io);
}

}  // namespace
