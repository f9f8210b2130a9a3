// The application's data file: the template "main.dvk" copied to the
// working copy "drav.dbf", emptied, filled with one record and given the
// applicant's name. All file work of the copy, the deletion and the rename
// goes through the command interpreter.
#pragma once
#include <source_location>
#include <string_view>

#include "dbase_table.h"
#include "common/screen/fixed_text.h"

namespace drav {

constexpr std::string_view kTemplateName = "main.dvk";
constexpr std::string_view kWorkingName = "drav.dbf";
constexpr std::string_view kFinishedExtension = ".DVK";
// The base name used when nothing of the last name can stand in a file name.
constexpr std::string_view kFallbackBase = "APPLICNT";

// The finished file's name, set by NAME_FILE (and shown by the notice).
extern FixedText<12> FNAME;

// The finished file's name for a last name: blanks at either end removed,
// characters a DOS short name cannot hold left out (accented letters of
// code page 437 are kept, as capitals where they have one), cut to 8,
// ".DVK" added; the fallback base when nothing is left. When `taken` says a name is in use, its last characters
// give way to a number (RIVERS1, WATERFA2) until one is free.
FixedText<12> finished_file_name(std::string_view last_name, bool (*taken)(std::string_view name));
// Whether a name is in use in the current directory: an existing file (of
// any case), a DOS device name, or the shipped name of the form itself.
bool name_in_use(std::string_view name);

// The open working copy.
dbase::Table& data_table();
// Today's date for the header.
dbase::Date today();

// PREP_FILE: "copy main.dvk drav.dbf", then open it for reading and
// writing and remove every record. Failures go to the error box.
void PREP_FILE(std::source_location from = std::source_location::current());
// SAVE_REC: one record with the 23 variables, then the table is closed
// with the record count and today's date.
void SAVE_REC(std::source_location from = std::source_location::current());
// DROP_FILE: closes the table without a record and runs "del drav.dbf".
void DROP_FILE(std::source_location from = std::source_location::current());
// NAME_FILE: computes FNAME and runs "ren drav.dbf " followed by it; a
// rename that left "drav.dbf" in place goes to the error box.
void COMPUTE_FNAME();
void NAME_FILE(std::source_location from = std::source_location::current());

}  // namespace drav
