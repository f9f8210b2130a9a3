// Keys as the form reads them: an ordinary key is its character code, an
// extended key is kExtended plus its scan code (the console gives 0 and
// then the scan code). LASTKEY is the last key read this way.
#pragma once
#include <string_view>

#include "common/dos/dos_keys.h"

namespace form {

namespace key = ::key;  // the DOS keys by name (dos_keys.h)

// Waits for a key and gives it (extended keys as one value).
int READ_KEY();
// The last key READ_KEY gave; 0 before the first.
int LASTKEY();
// Empties the type-ahead and queues the text's characters as keys; a ";"
// is queued as Enter.
void STUFF_KEYS(std::string_view text);
// A tone of `frequency` Hz for `ticks` clock ticks (1/18.2 s): the bell
// and the wait; below 20 Hz only the wait.
void TONE(int frequency, int ticks);

}  // namespace form
