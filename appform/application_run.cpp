// The run of the form: pages until Esc, the confirmation box, then the
// record saved and named with the upload notice, or the file thrown away.
#include "application_run.h"

#include "alert.h"
#include "common/console/console.h"
#include "applicant.h"
#include "colour_setting.h"
#include "content.h"
#include "data_file.h"
#include "field_editor.h"
#include "form_io.h"
#include "form_keys.h"
#include "lightbar_menu.h"
#include "pages.h"
#include "table_errors.h"
#include "working_file.h"

namespace drav {

int CONFIRM = 0;
bool EXITSTATUS = false;
form::SavedScreen SCR_SAVE;
FixedText<512> MSG;

namespace {

void restore_whole_screen() {
  form::RESTSCREEN(0, 0, screen::kRows - 1, screen::kCols - 1, SCR_SAVE);
  form::io().set_attribute(SCR_SAVE.attr);
  form::io().set_cursor(SCR_SAVE.cursor_row, SCR_SAVE.cursor_col);
}

// Quit in the error box: the screen as the form found it, and the terminal
// let go before the error goes to the error output.
void quit_cleanup() {
  restore_whole_screen();
  console::close();
}

// The directory is this form's for the whole run, or the form ends
// before anything is typed: another one is filling in an application
// there, and its working file must not be copied over.
bool CLAIM_DIRECTORY() {
  for (;;) {
    if (claim_working_directory() != DirectoryClaim::Busy) return true;
    int picked = form::ALERT(
        "An application is being filled in;in this directory by another run of the form.;;"
        "Try again when it is finished.",
        {"Retry", "Exit"});
    if (picked != 1) return false;
  }
}

}  // namespace

void make_upload_notice(std::string_view file_name, FixedText<512>& out) {
  using pack_content::kUploadBoards;
  out = "The name of saved file is : ";
  out += file_name;
  out += ";This file must be uploaded in the DRAV file section to";
  for (int i = 0; i < pack_content::kUploadBoardCount && i < 3; ++i) {
    out += ";";
    if (i != 1) out += " ";
    out += kUploadBoards[i].name;
    out += " ";
    out += kUploadBoards[i].phone;
  }
  out += "; or any other DRAV HQ.";
  out += "; This application was brought to you by";
  out += "; ";
  out += pack_content::kFormAuthor;
}

void MAIN(std::source_location from) {
  RoutineFrame frame("MAIN", from);
  INIT_VARS();
  CONFIRM = 0;
  EXITSTATUS = false;
  form::SAVESCREEN(0, 0, screen::kRows - 1, screen::kCols - 1, SCR_SAVE);
  set_quit_cleanup(quit_cleanup);

  form::SETCOLOR("w+/B+,B/W,,,G+/N");
  form::STATUS_DISPLAY(false);
  form::MENU_WRAP(true);
  form::READEXIT(true);

  if (!CLAIM_DIRECTORY()) {
    restore_whole_screen();
    return;
  }
  PREP_FILE();
  while (CONFIRM != 1 && !EXITSTATUS) {
    DO_PAGE1();
    if (form::LASTKEY() == form::key::Esc) EXITSTATUS = true;
    if (!EXITSTATUS) DO_PAGE2();
    if (form::LASTKEY() == form::key::Esc) EXITSTATUS = true;
    if (EXITSTATUS) {
      CONFIRM = form::ALERT("Is above Information OK ? ", {"Yes", "No", "Exit"});
      if (CONFIRM == 3) {
        DROP_FILE();
        release_working_directory();
        restore_whole_screen();
        return;
      }
      if (CONFIRM == 2) EXITSTATUS = false;
    }
  }
  SAVE_REC();
  COMPUTE_FNAME();
  make_upload_notice(FNAME.view(), MSG);
  form::ALERT(MSG.view());
  NAME_FILE();
  release_working_directory();
  restore_whole_screen();
}

}  // namespace drav
