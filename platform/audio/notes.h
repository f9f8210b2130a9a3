// One-line notes of the sound layer ("no sound device", "cannot write the
// WAV file", "vpreg.cfg is missing"). They never stop a program: a program
// that draws on the console routes them there, everything else gets them on
// standard error.
#pragma once
#include <string_view>

namespace audio {

using NoteSink = void (*)(std::string_view line);  // the line has no line end
void set_note_sink(NoteSink sink);                   // nullptr: standard error
void note(std::string_view line);

}  // namespace audio
