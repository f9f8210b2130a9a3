// The two entry pages, cell for cell against the layout of the form, and
// the field editor's work on page 1.
#include "pages.h"

#include "applicant.h"
#include "form_fixture.h"
#include "form_keys.h"

namespace {

using namespace keys;
using drav::APPLICANT;

// The expected screen, built from the layout alone.
struct Expected {
  screen::Model m;
  void put(int row, int col, const std::string& utf8, uint8_t attr) {
    std::string cp = cp437::from_utf8(utf8);
    for (size_t i = 0; i < cp.size(); ++i) m.cells[row][col + i] = {static_cast<uint8_t>(cp[i]), attr};
  }
};

std::string repeat(const std::string& s, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += s;
  return out;
}

constexpr uint8_t kStd = 0x1F, kField = 0x0A;

Expected frame_and_foot() {
  Expected e;
  e.put(0, 0, "╔" + repeat("═", 78) + "╗", kStd);
  for (int r = 1; r < 24; ++r) e.put(r, 0, "║" + std::string(78, ' ') + "║", kStd);
  e.put(1, 1, repeat("▒", 78), kStd);
  e.put(2, 1, repeat("▒", 78), kStd);
  e.put(3, 1, repeat("═", 78), kStd);
  e.put(24, 0, "╚" + repeat("═", 78) + "╝", kStd);
  e.put(1, 30, "DRAV Application", kStd);
  e.put(2, 24, "Quarvendale Artist's Network", kStd);
  e.put(23, 1, repeat("▒", 78), kStd);
  e.put(23, 30, "Press ESC to Exit", 0x9F);
  return e;
}

struct Place {
  int row, col;
  const char* text;
};

// Page 1 with every variable at its start value.
Expected page1(const std::string& (*value)(int index) = nullptr) {
  Expected e = frame_and_foot();
  const Place texts[] = {
      {4, 1, "Name:"},          {4, 50, "Age:"},        {5, 8, "Last"},
      {5, 24, "First"},         {6, 1, "Handle:"},      {6, 40, "Phone:"},
      {8, 1, "Address : Street"}, {9, 11, "City"},     {9, 37, "State/Province"},
      {10, 11, "Country"},      {10, 38, "Zip"},        {12, 1, "BBS Numbers: 1."},
      {12, 47, "(With Name & Country)"}, {13, 14, "2."}, {14, 14, "3."},
      {16, 1, "Vouchers     1."}, {17, 14, "2."},       {18, 14, "3."},
      {19, 49, "Position"},     {20, 1, "Previous Group:"}, {22, 1, "Modem Type/Speed:"},
      {22, 30, "Average CPS:"},
  };
  for (const Place& p : texts) e.put(p.row, p.col, p.text, kStd);
  const Place fields[] = {
      {4, 7, "               "},  {4, 22, "               "}, {4, 55, " 0"},
      {6, 9, "                         "}, {6, 47, "(   )   -    "},
      {8, 19, "                    "}, {9, 19, "               "}, {9, 52, "               "},
      {10, 19, "               "}, {10, 52, "       "},
      {12, 16, "                              "}, {13, 16, "                              "},
      {14, 16, "                              "}, {16, 16, "                    "},
      {17, 16, "                    "}, {18, 16, "                    "},
      {20, 17, "                              "}, {20, 49, "                              "},
      {22, 19, "    0"}, {22, 43, "    0"},
  };
  int i = 0;
  for (const Place& p : fields) {
    e.put(p.row, p.col, value ? value(i) : p.text, kField);
    ++i;
  }
  return e;
}

class PagesTest : public FormTest {
 protected:
  void SetUp() override {
    FormTest::SetUp();
    drav::INIT_VARS();
  }
  void expect_screen(const Expected& e) {
    for (int r = 0; r < 25; ++r)
      for (int c = 0; c < 80; ++c) {
        ASSERT_EQ(io.model.cells[r][c].ch, e.m.cells[r][c].ch) << "row " << r << " col " << c << ": " << row(r);
        ASSERT_EQ(io.model.cells[r][c].attr, e.m.cells[r][c].attr) << "row " << r << " col " << c;
      }
  }
};

TEST_F(PagesTest, PageOneCellForCell) {
  keys(Esc);
  drav::DO_PAGE1();
  EXPECT_EQ(form::LASTKEY(), 27);
  expect_screen(page1());
  EXPECT_EQ(form::GETLIST.count, 0) << "the list is emptied after the read";
}

TEST_F(PagesTest, PageOnePlacesItsFieldsInTheOrderTheyAreVisited) {
  drav::DRAW_PAGE1();
  const char* names[] = {"mlNAME", "mfNAME", "mAGE", "mHANDLE", "mPHONE", "mSTREET", "mCITY",
                         "mSTATE", "mCOUNTRY", "mZIP", "mBBS1", "mBBS2", "mBBS3", "mvc1",
                         "mvc2", "mvc3", "mprev", "mpos", "mspeed", "mCPS"};
  ASSERT_EQ(form::GETLIST.count, 20);
  for (int i = 0; i < 20; ++i) EXPECT_EQ(form::GETLIST.field[i].name.view(), names[i]);
  EXPECT_EQ(form::GETLIST.field[4].picture.view(), "(999)999-9999");
  EXPECT_EQ(form::GETLIST.field[18].picture.view(), "99999");
  form::GETLIST.clear();
}

TEST_F(PagesTest, PageOneShownAgainHoldsEveryValueInTheUnselectedColour) {
  // Fill every field of page 1 the way a user does, leave with Enter in the
  // last field, then show the page again.
  const char* typed[] = {"rivers", "anna", "25", "wave", "5551234567", "1 harbour road", "oslo",
                         "viken", "norway", "0150", "north 555-1", "south 555-2", "east 555-3",
                         "tallow", "grist", "quill", "drift", "artist", "14400", "1600"};
  std::string all;
  for (const char* t : typed) {
    all += t;
    std::string s = t;
    if (s != "25" && s != "5551234567" && s != "14400") all += Enter;  // those fill their fields
  }
  keys(all);
  drav::DO_PAGE1();
  EXPECT_EQ(form::LASTKEY(), 13) << "Enter in the last field ends the page";
  EXPECT_EQ(APPLICANT.MSPEED.number, 14400);
  EXPECT_EQ(APPLICANT.MPHONE.value(), "(555)123-4567");

  keys(Esc);
  drav::DO_PAGE1();
  static const std::string shown[] = {
      "RIVERS         ", "ANNA           ", "25", "WAVE                     ", "(555)123-4567",
      "1 HARBOUR ROAD      ", "OSLO           ", "VIKEN          ", "NORWAY         ", "0150   ",
      "NORTH 555-1                   ", "SOUTH 555-2                   ", "EAST 555-3                    ",
      "TALLOW              ", "GRIST               ", "QUILL               ",
      "DRIFT                         ", "ARTIST                        ", "14400", " 1600"};
  expect_screen(page1([](int i) -> const std::string& { return shown[i]; }));
}

TEST_F(PagesTest, TheTwentiethCharacterOfTheStreetMovesToTheCity) {
  keys(Enter + Enter + Enter + Enter + Enter + "12345678901234567890" + "paris" + Enter + Esc);
  drav::DO_PAGE1();
  EXPECT_EQ(APPLICANT.MSTREET.value(), "12345678901234567890");
  EXPECT_EQ(APPLICANT.MCITY.value(), "PARIS          ");
}

TEST_F(PagesTest, EscInTheStreetKeepsTheNamesAndGivesUpOnlyTheStreet) {
  keys("rivers" + Enter + "anna" + Enter + Enter + Enter + Enter + "main st" + Esc);
  drav::DO_PAGE1();
  EXPECT_EQ(form::LASTKEY(), 27);
  EXPECT_EQ(APPLICANT.MLNAME.value(), "RIVERS         ");
  EXPECT_EQ(APPLICANT.MFNAME.value(), "ANNA           ");
  EXPECT_EQ(APPLICANT.MSTREET.value(), std::string(20, ' '));
  EXPECT_EQ(io.text(8, 19, 20), std::string(20, ' '));
}

TEST_F(PagesTest, UpInTheLastNameFieldEndsPageOne) {
  keys("oak" + Up);
  drav::DO_PAGE1();
  EXPECT_EQ(form::LASTKEY(), form::key::Up);
  EXPECT_EQ(APPLICANT.MLNAME.value(), "OAK            ");
  EXPECT_EQ(io.keys_left(), 0u);
}

TEST_F(PagesTest, PageTwoCellForCell) {
  // Esc in the menu, then Esc in the (still blank) position field.
  keys(Esc + Esc);
  drav::DO_PAGE2();
  Expected e = frame_and_foot();
  e.put(4, 1, "Position applied For:", kStd);
  e.put(4, 23, " ", kField);
  e.put(6, 1, "Programming Languages:", kStd);
  e.put(6, 24, std::string(30, ' '), kField);
  e.put(8, 1, "Spoken Languages:", kStd);
  e.put(8, 19, std::string(30, ' '), kField);
  e.put(21, 2, "Note :- If applying for Composer or Artist please include sample of work.", kStd);
  expect_screen(e);
  EXPECT_EQ(io.bells, 1) << "the blank position was refused once";
}

}  // namespace
