// PACK_SNAPSHOT=PATH: the screen as the pixel screen draws it, written as
// a PNG when the program that owns the console ends, whatever the mode:
// without the cursor, blinking cells in their shown phase.
#pragma once
#include <string>

#include "common/segment/segment.h"

namespace pixel {

bool write_snapshot(const segment::Segment& seg, const char* path, std::string* error);
// Writes the snapshot PACK_SNAPSHOT asks for, if any; a failure is said on
// standard error.
void write_requested_snapshot(const segment::Segment& seg);

}  // namespace pixel
