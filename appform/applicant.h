// APPLICANT: the 23 entry variables of the application form, created once
// at the start of a run and read and written by both pages, the position
// check and the save step. Each goes into one field of the data file.
#pragma once
#include <string_view>

#include "entry_variable.h"

namespace drav {

using form::EntryVariable;

struct Applicant {
  EntryVariable MLNAME, MFNAME, MBBS1, MBBS2, MBBS3, MPREV, MPOS, MPROG, MSPK, MSTREET, MVC1, MVC2,
      MVC3, MCOUNTRY, MCITY, MAGE, MZIP, MSPEED, MCPS, MHANDLE, MPHONE, MSTATE, MPOSITION;
};

extern Applicant APPLICANT;

// One row per variable: its kind and width, and the data-file field it
// goes into.
struct ApplicantRow {
  EntryVariable Applicant::*variable;
  std::string_view variable_name;  // "MLNAME"
  EntryVariable::Kind kind;
  int width;                       // characters, or digits
  std::string_view field;          // "LNAME"
  char field_type;                 // of the demo template: 'C' or 'N'
};
constexpr int kApplicantFields = 23;
extern const ApplicantRow kApplicantTable[kApplicantFields];

// The data-file fields in the order SAVE_REC stores them (and the demo
// template holds them): indexes into kApplicantTable.
extern const int kSaveOrder[kApplicantFields];

// Creates the 23 variables with their initial values: blanks of their
// width, numbers 0.
void INIT_VARS();

}  // namespace drav
