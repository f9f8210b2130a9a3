// MAIN: the whole run of the application form, from the saved screen to
// the named file (or the discarded one) and the screen put back.
#pragma once
#include <source_location>

#include "drawing.h"
#include "common/screen/fixed_text.h"

namespace drav {

// Run variables.
extern int CONFIRM;          // 1 Yes, 2 No, 3 Exit, 0 the box closed with Esc
extern bool EXITSTATUS;      // a page ended with Esc
extern form::SavedScreen SCR_SAVE;
extern FixedText<512> MSG;   // the upload notice

// The notice for a file name, lines separated by ";".
void make_upload_notice(std::string_view file_name, FixedText<512>& out);

void MAIN(std::source_location from = std::source_location::current());

}  // namespace drav
