// Fuzz target: the form's field editor fed any keys, on a screen model
// (the form's ModelIo seam). The first byte picks the settings (status
// display, READEXIT) and what is edited: the form's own two pages, read
// in turn as the run reads them (the position field opens the picker), or
// up to four fields placed anywhere with pictures of any kind. The rest
// are the keys, DOS key codes as the console gives them (0 and a scan code
// for an extended key); reading past them ends the edit. Checked: every
// entry variable keeps its width and its end; the cursor stays on the
// screen; every read takes keys and ends.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "applicant.h"
#include "colour_setting.h"
#include "field_editor.h"
#include "form_keys.h"
#include "fuzz_check.h"
#include "lightbar_menu.h"
#include "model_io.h"
#include "pages.h"

namespace {

using form::EntryVariable;

// Pictures the form uses and the other kinds the editor knows.
constexpr std::string_view kPictures[] = {
    "@!", "!", "99", "99999", "(999)999-9999", "", "@!  XXXX-AAAA", "NNNNNN", "#####", "@", "AXN9!#-",
    "XXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXX",
};

FUZZ_UNTRACED void check_variable(const EntryVariable& v, int width) {
  FUZZ_CHECK(v.width == width, "a variable changed its width");
  if (v.numeric_kind()) return;
  FUZZ_CHECK(v.text[v.width] == '\0', "a text variable lost its end");
}

FUZZ_UNTRACED void check_screen(const form::ModelIo& io) {
  FUZZ_CHECK(io.model.row >= 0 && io.model.row < screen::kRows && io.model.col >= 0 && io.model.col < screen::kCols,
             "cursor off the screen");
}

// The two pages in turn, as the run reads them, until the keys are used up.
void edit_pages(form::ModelIo& io) {
  drav::INIT_VARS();
  std::size_t left = io.keys_left();
  for (;;) {
    drav::DO_PAGE1();
    drav::DO_PAGE2();
    FUZZ_CHECK(io.keys_left() < left, "both pages read without taking a key");
    left = io.keys_left();
  }
}

struct PlacedField {
  EntryVariable var;
  int width = 0;
};

void edit_fields(const uint8_t*& data, std::size_t& size, PlacedField (&fields)[4], int& count) {
  count = size > 0 ? 1 + data[0] % 4 : 1;
  if (size > 0) { ++data; --size; }
  form::GETLIST.clear();
  for (int i = 0; i < count; ++i) {
    uint8_t layout[4] = {0, 0, 1, 0};
    for (int k = 0; k < 4 && size > 0; ++k, ++data, --size) layout[k] = *data;
    const int width = 1 + layout[2] % form::kMaxEntryWidth;
    const bool numeric = layout[3] & 0x80;
    fields[i].width = numeric ? 1 + layout[2] % 18 : width;  // a long holds 18 digits
    fields[i].var = numeric ? EntryVariable::numeric(fields[i].width) : EntryVariable::character(width);
    form::PLACE_FIELD(layout[0] % screen::kRows, layout[1] % screen::kCols, fields[i].var, "f",
                      kPictures[(layout[3] & 0x7F) % std::size(kPictures)]);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const uint8_t settings = data[0];
  ++data;
  --size;
  form::SETCOLOR("w+/B+,B/W,,,G+/N");
  form::STATUS_DISPLAY(settings & 1);
  form::READEXIT(!(settings & 2));
  form::MENU_WRAP(true);
  form::GETLIST.clear();

  const bool pages = (settings & 4) == 0;
  PlacedField fields[4];
  int count = 0;
  form::ModelIo io;
  form::set_io(&io);
  if (!pages) edit_fields(data, size, fields, count);
  io.add_keys(std::string_view(reinterpret_cast<const char*>(data), size));
  try {
    if (pages) {
      edit_pages(io);
    } else {
      for (std::size_t left = io.keys_left();;) {
        form::READMODAL(form::GETLIST);
        check_screen(io);
        FUZZ_CHECK(io.keys_left() < left, "a read that took no key");
        left = io.keys_left();
      }
    }
  } catch (const form::KeysUsedUp&) {
  }
  check_screen(io);
  if (pages) {
    for (const drav::ApplicantRow& row : drav::kApplicantTable) check_variable(drav::APPLICANT.*row.variable, row.width);
  } else {
    for (int i = 0; i < count; ++i) check_variable(fields[i].var, fields[i].width);
  }
  form::GETLIST.clear();
  form::set_io(nullptr);
  return 0;
}
