// The applicant's variables and the table that says which field each fills.
#include "applicant.h"

namespace drav {

Applicant APPLICANT;

namespace {
using K = EntryVariable::Kind;
constexpr K C = K::Character;
constexpr K N = K::Numeric;
}  // namespace

const ApplicantRow kApplicantTable[kApplicantFields] = {
    {&Applicant::MLNAME, "MLNAME", C, 15, "LNAME", 'C'},
    {&Applicant::MFNAME, "MFNAME", C, 15, "FNAME", 'C'},
    {&Applicant::MBBS1, "MBBS1", C, 30, "BBS1", 'C'},
    {&Applicant::MBBS2, "MBBS2", C, 30, "BBS2", 'C'},
    {&Applicant::MBBS3, "MBBS3", C, 30, "BBS3", 'C'},
    {&Applicant::MPREV, "MPREV", C, 30, "PREV_GROUP", 'C'},
    {&Applicant::MPOS, "MPOS", C, 30, "POS_GROUP", 'C'},
    {&Applicant::MPROG, "MPROG", C, 30, "PROG_LANG", 'C'},
    {&Applicant::MSPK, "MSPK", C, 30, "SPK_LANG", 'C'},
    {&Applicant::MSTREET, "MSTREET", C, 20, "STREET", 'C'},
    {&Applicant::MVC1, "MVC1", C, 20, "VOUCHER1", 'C'},
    {&Applicant::MVC2, "MVC2", C, 20, "VOUCHER2", 'C'},
    {&Applicant::MVC3, "MVC3", C, 20, "VOUCHER3", 'C'},
    {&Applicant::MCOUNTRY, "MCOUNTRY", C, 15, "COUNTRY", 'C'},
    {&Applicant::MCITY, "MCITY", C, 15, "CITY", 'C'},
    {&Applicant::MAGE, "MAGE", N, 2, "AGE", 'N'},
    {&Applicant::MZIP, "MZIP", C, 7, "ZIP", 'C'},
    {&Applicant::MSPEED, "MSPEED", N, 5, "MOD_SPEED", 'N'},
    {&Applicant::MCPS, "MCPS", N, 5, "AVG_CPS", 'N'},
    {&Applicant::MHANDLE, "MHANDLE", C, 25, "HANDLE", 'C'},
    {&Applicant::MPHONE, "MPHONE", C, 13, "PHONE", 'C'},
    {&Applicant::MSTATE, "MSTATE", C, 15, "STATE", 'C'},
    {&Applicant::MPOSITION, "MPOSITION", C, 1, "POSITION", 'C'},
};

// LNAME, FNAME, AGE, HANDLE, STREET, CITY, STATE, ZIP, COUNTRY, PHONE,
// BBS1-3, VOUCHER1-3, PREV_GROUP, POS_GROUP, MOD_SPEED, AVG_CPS, POSITION,
// PROG_LANG, SPK_LANG.
const int kSaveOrder[kApplicantFields] = {0, 1, 15, 19, 9, 14, 21, 16, 13, 20, 2, 3,
                                          4, 10, 11, 12, 5, 6, 17, 18, 22, 7, 8};

void INIT_VARS() {
  for (const ApplicantRow& row : kApplicantTable) {
    EntryVariable& v = APPLICANT.*row.variable;
    v = row.kind == EntryVariable::Kind::Numeric ? EntryVariable::numeric(row.width)
                                                 : EntryVariable::character(row.width);
  }
}

}  // namespace drav
