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
// The note that nothing will be heard ("No sound device ...; playing
// silently"): given once in a run of the pack, by the first program that
// has cause to; the console segment remembers it for the programs after.
// False, and no note, when it was given before. It goes to the silence
// sink when one is set (a program that shows it apart from its other
// notes), else as any note.
bool note_once_per_run(std::string_view line);
void set_silence_sink(NoteSink sink);

}  // namespace audio
