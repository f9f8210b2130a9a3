// The terminal's colours as the writer knows them, kept in the console
// segment so that every writer of the run starts from them.
#pragma once

namespace terminal {

// One int: -1 when nothing is known (another writer may have left any
// attribute set, so the next change starts with a reset). Otherwise
// foreground (bits 0-3), background (4-7, 8-15 being iCE's bright ones),
// blink (bit 8), and which of the three is known (bits 9-11); reverse video
// (bit 12) shows the two colours the other way round. The colours are
// those set: what shows is swapped when bit 12 is on.
constexpr int kUnknownColours = -1;
constexpr int kLargestColourState = 0x1FFF;

}  // namespace terminal
