// One typed line at the console's cursor, as DOS reads a line: the echo
// wraps with the cursor, and the editing keys are DOS's own (Backspace and
// Ctrl-S take back a character, Esc and Ctrl-A the whole line, Ctrl-D and
// Ctrl-F bring back the next character or the rest of the last line
// typed). Extended keys do not edit the line; Enter ends it.
#pragma once
#include <string_view>

#include "common/screen/fixed_text.h"

namespace line_input {

// At most this many characters are typed; further keys are not echoed.
constexpr int kMaxTyped = 126;

// Reads one line into `out` (room for kMaxTyped characters) and gives its
// length. The line end is echoed as CR LF and is not stored.
int read_typed(char* out);

// The same as a text.
FixedText<kMaxTyped> read_line();

}  // namespace line_input
