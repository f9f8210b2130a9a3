// The entry pages as tables: each row is a fixed text or an entry field,
// drawn and placed in the order of the table, which is also the order the
// fields are visited.
#include "pages.h"

#include "applicant.h"
#include "colour_setting.h"
#include "drawing.h"
#include "field_editor.h"
#include "position_picker.h"

namespace drav {
namespace {

struct PageItem {
  int row, col;
  std::string_view text;                      // a fixed text, or
  EntryVariable Applicant::*variable;         // a field: the variable,
  std::string_view name;                      // its name as placed,
  std::string_view picture;                   // its picture
  bool (*valid)(const EntryVariable&) = nullptr;
  bool (*when)() = nullptr;
};

constexpr std::string_view kUpper = "@!";

constexpr PageItem kPage1[] = {
    {4, 1, "Name:", nullptr, {}, {}},
    {4, 7, {}, &Applicant::MLNAME, "mlNAME", kUpper},
    {4, 22, {}, &Applicant::MFNAME, "mfNAME", kUpper},
    {4, 50, "Age:", nullptr, {}, {}},
    {4, 55, {}, &Applicant::MAGE, "mAGE", "99"},
    {5, 8, "Last", nullptr, {}, {}},
    {5, 24, "First", nullptr, {}, {}},
    {6, 1, "Handle:", nullptr, {}, {}},
    {6, 9, {}, &Applicant::MHANDLE, "mHANDLE", kUpper},
    {6, 40, "Phone:", nullptr, {}, {}},
    {6, 47, {}, &Applicant::MPHONE, "mPHONE", "(999)999-9999"},
    {8, 1, "Address : Street", nullptr, {}, {}},
    {8, 19, {}, &Applicant::MSTREET, "mSTREET", kUpper},
    {9, 11, "City", nullptr, {}, {}},
    {9, 19, {}, &Applicant::MCITY, "mCITY", kUpper},
    {9, 37, "State/Province", nullptr, {}, {}},
    {9, 52, {}, &Applicant::MSTATE, "mSTATE", kUpper},
    {10, 11, "Country", nullptr, {}, {}},
    {10, 19, {}, &Applicant::MCOUNTRY, "mCOUNTRY", kUpper},
    {10, 38, "Zip", nullptr, {}, {}},
    {10, 52, {}, &Applicant::MZIP, "mZIP", kUpper},
    {12, 1, "BBS Numbers: 1.", nullptr, {}, {}},
    {12, 16, {}, &Applicant::MBBS1, "mBBS1", kUpper},
    {12, 47, "(With Name & Country)", nullptr, {}, {}},
    {13, 14, "2.", nullptr, {}, {}},
    {13, 16, {}, &Applicant::MBBS2, "mBBS2", kUpper},
    {14, 14, "3.", nullptr, {}, {}},
    {14, 16, {}, &Applicant::MBBS3, "mBBS3", kUpper},
    {16, 1, "Vouchers     1.", nullptr, {}, {}},
    {16, 16, {}, &Applicant::MVC1, "mvc1", kUpper},
    {17, 14, "2.", nullptr, {}, {}},
    {17, 16, {}, &Applicant::MVC2, "mvc2", kUpper},
    {18, 14, "3.", nullptr, {}, {}},
    {18, 16, {}, &Applicant::MVC3, "mvc3", kUpper},
    {19, 49, "Position", nullptr, {}, {}},
    {20, 1, "Previous Group:", nullptr, {}, {}},
    {20, 17, {}, &Applicant::MPREV, "mprev", kUpper},
    {20, 49, {}, &Applicant::MPOS, "mpos", kUpper},
    {22, 1, "Modem Type/Speed:", nullptr, {}, {}},
    {22, 19, {}, &Applicant::MSPEED, "mspeed", "99999"},
    {22, 30, "Average CPS:", nullptr, {}, {}},
    {22, 43, {}, &Applicant::MCPS, "mCPS", "99999"},
};

constexpr PageItem kPage2[] = {
    {4, 1, "Position applied For:", nullptr, {}, {}},
    {4, 23, {}, &Applicant::MPOSITION, "mPOSITION", "!", CHK_POS_VALID, GET_POS},
    {6, 1, "Programming Languages:", nullptr, {}, {}},
    {6, 24, {}, &Applicant::MPROG, "mPROG", kUpper},
    {8, 1, "Spoken Languages:", nullptr, {}, {}},
    {8, 19, {}, &Applicant::MSPK, "mSPK", kUpper},
    {21, 2, "Note :- If applying for Composer or Artist please include sample of work.", nullptr, {}, {}},
};

template <size_t N>
void draw_page(const PageItem (&items)[N]) {
  DRAW_FRAME();
  form::GETLIST.clear();
  for (const PageItem& item : items) {
    if (item.variable)
      form::PLACE_FIELD(item.row, item.col, APPLICANT.*item.variable, item.name, item.picture, item.valid,
                        item.when);
    else
      form::SAY(item.row, item.col, item.text);
  }
  DRAW_FOOT();
}

void read_page() {
  form::READMODAL(form::GETLIST);
  form::GETLIST.clear();
}

}  // namespace

void DRAW_FRAME() {
  form::DISPBOX(0, 0, 24, 79, "\xC9\xCD\xBB\xBA\xBC\xCD\xC8\xBA ");
  form::DISPBOX(1, 1, 2, 78, "\xB1\xB1\xB1\xB1\xB1\xB1\xB1\xB1\xB1");
  form::DISPBOX(3, 1, 3, 78, "\xC9\xCD\xBB\xBA\xBC\xCD\xC8\xBA");
  form::SAY(1, 30, "DRAV Application");
  form::SAY(2, 24, "Quarvendale Artist's Network");
}

void DRAW_FOOT() {
  form::DISPBOX(23, 1, 23, 78, "\xB1\xB1\xB1\xB1\xB1\xB1\xB1\xB1\xB1");
  form::SAY(23, 30, "Press ESC to Exit", "W+*/B+");
}

void DRAW_PAGE1() { draw_page(kPage1); }
void DRAW_PAGE2() { draw_page(kPage2); }

void DO_PAGE1() {
  DRAW_PAGE1();
  read_page();
}

void DO_PAGE2() {
  DRAW_PAGE2();
  read_page();
}

}  // namespace drav
