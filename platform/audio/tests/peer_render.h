// openmpt123, the peer: its render of a module to a 16-bit WAV file, in the
// format given, without dither.
#pragma once
#include <string>

#include "sample_format.h"
#include "wav_file.h"

namespace audio_test {

// Renders `module` (host path) once with openmpt123 into `out`, with its
// further `options` ("--filter 2"); false with `error` set when openmpt123
// failed.
bool peer_render(const std::string& module, int rate, int channels, WavFile& out, std::string* error,
                 const std::string& options = "");

// Renders through our player and the WAV sink into `wav_path`, waiting
// until the song has ended.
bool our_render(const std::string& module, const audio::SampleFormat& format,
                const std::string& wav_path, WavFile& out, std::string* error);

}  // namespace audio_test
