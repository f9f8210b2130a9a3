// PACK_RECORD=FILE.cast: the run written down as an asciicast v2 recording,
// so that anyone can replay it (asciinema, or pack-web's /play/ page). The
// first program writes the header (80x25) and every program of the run adds
// what it sends to the terminal, with its time since the start. The
// terminal's queries and answers are not in it, so a replay cannot make
// the replaying terminal answer. While recording, the screen is drawn as
// text at the terminal's top-left corner and pictures as symbols: what is
// recorded is what the user sees, in 80x25 coordinates. Sound is not
// recorded.
#pragma once
#include <cstddef>

namespace record {

// In the first program, before the terminal is set up: starts the recording
// PACK_RECORD names (a note on stderr when it cannot) and sets the modes it
// needs for every program of the run. Does nothing when PACK_RECORD is unset.
void start_if_asked();

// Bytes just sent to the terminal by the screen's writer.
void output(const char* bytes, std::size_t size);

}  // namespace record
