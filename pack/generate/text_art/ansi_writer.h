// A canvas as the byte stream an ANSI screen is stored in: code page 437
// characters, ESC[...m colour changes, ESC[nC over black gaps and CR LF at
// the ends of rows, and the SAUCE record that names picture and artist.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "canvas.h"

namespace art {

struct AnsiOptions {
  // Without it the stream ends on its last row, so that the line break the
  // command runner writes after "type" moves to the next row and a picture
  // of 24 rows never scrolls the screen.
  bool final_line_break = false;
};

// Rows are written up to their last visible cell and end in CR LF. Column
// 80 is never written: writing it moves the cursor to the next row at once
// (so CR LF would leave an empty row) and, on the last row, scrolls the
// screen, and terminals that wait for the next character differ; a row of
// 79 columns looks the same everywhere, ansilove included. Colours are
// reset before every line break and at the end.
std::string to_ansi(const Canvas& canvas, const AnsiOptions& options = {});

struct SauceInfo {
  std::string_view title;   // at most 35 characters
  std::string_view author;  // at most 20
  std::string_view group;   // at most 20
  std::string_view date = "19940612";  // CCYYMMDD
  int lines = 25;
};
// The end-of-file mark (26) and the 128-byte SAUCE record for a file whose
// content before it is `content_size` bytes long.
std::string sauce_record(const SauceInfo& info, uint32_t content_size);

}  // namespace art
