// The data file's life in one run: copied, emptied, filled and named, or
// thrown away. Each failed table operation is reported in the error box
// and repeated, skipped or ended as the user picks there.
#include "data_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>

#include "applicant.h"
#include "common/dos/dospath.h"
#include "common/kit/kit.h"
#include "table_errors.h"
#include "working_file.h"

namespace drav {

FixedText<12> FNAME;

namespace {

dbase::Table g_table;
// The working copy this form opened: only that file is given its name.
FileIdentity g_working;

constexpr std::string_view kDeviceNames[] = {"CON", "PRN", "AUX", "NUL", "COM1", "COM2", "COM3", "COM4",
                                             "LPT1", "LPT2", "LPT3", "CLOCK$"};
// The form's own shipped name: the front end renames DRAV.EXE back to it.
constexpr std::string_view kFormShippedName = "DRAV.DVK";

// A character of the last name as it stands in the file name: every
// character a DOS name may hold, as its capital (code page 437's accented
// letters among them: MÜLLER keeps its Ü), and nothing for the characters
// DOS refuses (blanks, the dot, path and command characters, control
// characters).
char name_character(unsigned char c) {
  const char one[2] = {static_cast<char>(c), '\0'};
  if (c == '.' || !dos::valid_short_name(std::string_view(one, 1))) return 0;
  return dos::capital(static_cast<char>(c));
}

// Host name of a file of the current directory (any case), or the name
// itself when there is none yet.
FixedText<255> host_file(std::string_view name) {
  std::string found = dos::find_entry(".", name);
  return found.empty() ? FixedText<255>(name) : FixedText<255>(found);
}

bool file_exists(std::string_view name) { return !dos::find_entry(".", name).empty(); }

// Marks the working copy in use again while it is the file this form opened.
void hold_working_name() {
  int fd = ::open(host_file(kWorkingName).c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return;
  if (!g_working.known || identity_of_descriptor(fd) == g_working) hold_working_file(fd);
  ::close(fd);
}


}  // namespace

dbase::Table& data_table() { return g_table; }

dbase::Date today() {
  time_t now = time(nullptr);
  struct tm local;
  localtime_r(&now, &local);
  return {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday};
}

bool name_in_use(std::string_view name) {
  if (dos::same_name(name, kFormShippedName)) return true;
  std::string_view base = name.substr(0, name.find('.'));
  for (std::string_view device : kDeviceNames)
    if (dos::same_name(base, device)) return true;
  return file_exists(name);
}

FixedText<12> finished_file_name(std::string_view last_name, bool (*taken)(std::string_view)) {
  size_t a = last_name.find_first_not_of(' ');
  size_t b = last_name.find_last_not_of(' ');
  std::string_view trimmed = a == std::string_view::npos ? std::string_view{} : last_name.substr(a, b - a + 1);
  FixedText<8> base;
  for (unsigned char c : trimmed) {
    if (base.size() == 8) break;
    if (char n = name_character(c)) base += n;
  }
  if (base.empty()) base = kFallbackBase;
  FixedText<12> name = base.view();
  name += kFinishedExtension;
  for (int number = 1; taken && taken(name.view()) && number < 100000000; ++number) {
    char digits[12];
    int width = std::snprintf(digits, sizeof digits, "%d", number);
    size_t keep = base.size() + static_cast<size_t>(width) <= 8 ? base.size() : 8 - static_cast<size_t>(width);
    name = base.view().substr(0, keep);
    name += std::string_view(digits, static_cast<size_t>(width));
    name += kFinishedExtension;
  }
  return name;
}

void PREP_FILE(std::source_location from) {
  RoutineFrame frame("PREP_FILE", from);
  for (;;) {
    CommandLine = "copy ";
    CommandLine += kTemplateName;
    CommandLine += " ";
    CommandLine += kWorkingName;
    RunCommand();
    dbase::Status s = g_table.open(host_file(kWorkingName).c_str(), true);
    if (s) {
      g_working = identity_of_descriptor(g_table.descriptor());
      hold_working_file(g_table.descriptor());
    }
    if (!s) {
      // Retry makes the copy again too: the template may be back.
      TABLE_ERROR("Open", kWorkingName, s, kRetry);
      continue;
    }
    for (;;) {
      s = g_table.remove_all_records();
      if (s) return;
      TABLE_ERROR("Zap", kWorkingName, s, kRetry);
    }
  }
}

void SAVE_REC(std::source_location from) {
  RoutineFrame frame("SAVE_REC", from);
  for (;;) {
    dbase::Status s = g_table.append_blank();
    if (s) break;
    TABLE_ERROR("Append", kWorkingName, s, kRetry);
  }
  for (int index : kSaveOrder) {
    const ApplicantRow& row = kApplicantTable[index];
    const EntryVariable& v = APPLICANT.*row.variable;
    int field = g_table.find_field(row.field);
    dbase::Status s;
    if (field < 0) {
      FixedText<60> why("no field ");
      why += row.field;
      s = dbase::Status::failure(0, why.view());
    } else if (v.numeric_kind()) {
      s = g_table.set_number(field, v.number);
    } else if (g_table.field(field).type == 'C') {
      s = g_table.set_text(field, v.value());
    } else {
      FixedText<60> why("field ");
      why += row.field;
      why += " is not a character field";
      s = dbase::Status::failure(0, why.view());
    }
    if (!s) TABLE_ERROR("Replace", kWorkingName, s, kDefault);  // Default leaves the field blank
  }
  for (;;) {
    dbase::Status s = g_table.close(today());
    if (s) return;
    TABLE_ERROR("Close", kWorkingName, s, kRetry);
  }
}

void DROP_FILE(std::source_location from) {
  RoutineFrame frame("DROP_FILE", from);
  for (;;) {
    dbase::Status s = g_table.close(today());
    if (s) break;
    if (TABLE_ERROR("Close", kWorkingName, s, kRetry | kDefault) == ErrorChoice::Default) {
      g_table.abandon();
      break;
    }
  }
  release_working_file();  // the form's own mark would keep its own "del" off
  CommandLine = "del ";
  CommandLine += kWorkingName;
  RunCommand();
}

void COMPUTE_FNAME() { FNAME = finished_file_name(APPLICANT.MLNAME.value(), name_in_use); }

void NAME_FILE(std::source_location from) {
  RoutineFrame frame("NAME_FILE", from);
  if (FNAME.empty()) COMPUTE_FNAME();
  for (;;) {
    // A file that took the working name meanwhile is not this form's
    // application: it keeps its name.
    if (g_working.known && identity_of_name(host_file(kWorkingName).view()) != g_working) {
      dbase::Status why = dbase::Status::failure(
          0, file_exists(kWorkingName) ? "drav.dbf was replaced" : "drav.dbf is gone");
      if (TABLE_ERROR("Rename", FNAME.view(), why, kRetry | kDefault) == ErrorChoice::Default) return;
      continue;
    }
    // The form's own mark would keep its own "ren" off; a rename that
    // did not happen gives the mark back to the file that stays.
    release_working_file();
    CommandLine = "ren ";
    CommandLine += kWorkingName;
    CommandLine += " ";
    CommandLine += FNAME.view();
    RunCommand();
    if (file_exists(kWorkingName)) hold_working_name();
    // The finished application must not stay under the working name, which
    // the front end deletes after the form.
    if (!file_exists(kWorkingName) && file_exists(FNAME.view()) &&
        (!g_working.known || identity_of_name(host_file(FNAME.view()).view()) == g_working))
      return;
    FixedText<60> why("still named ");
    why += kWorkingName;
    if (TABLE_ERROR("Rename", FNAME.view(), dbase::Status::failure(0, why.view()), kRetry | kDefault) ==
        ErrorChoice::Default)
      return;
  }
}

}  // namespace drav
