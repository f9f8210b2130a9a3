// The audio output: where rendered samples go. Chosen by PACK_AUDIO:
//   unset or "sdl"   the sound device through SDL2 (PipeWire, PulseAudio, ALSA);
//                    with no device, one note and the silent sink instead
//   "none"           the silent sink: samples are pulled in real time and dropped
//   "wav:PATH"       the WAV sink: samples are written to PATH as fast as they
//                    are rendered, with no real-time pacing
//   "stream:PATH"    the stream sink: samples in real time to the local socket
//                    PATH, where pack-web passes them on to a browser tab
// An output pulls its samples from a Fill function, on a thread of its own
// (the SDL callback or the sink's worker), while the caller goes on.
#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "sample_format.h"

namespace audio {

class Output {
 public:
  // Writes up to `frames` frames into `out` in the started format and gives
  // how many it wrote; fewer than asked means the sound has ended.
  using Fill = std::function<std::size_t(uint8_t* out, std::size_t frames)>;

  virtual ~Output() = default;
  virtual const char* name() const = 0;  // "sdl", "none", "wav"
  // Starts pulling. False (after a note) when this output cannot play.
  virtual bool start(const SampleFormat& format, Fill fill) = 0;
  virtual void set_paused(bool paused) = 0;
  // Stops pulling; when it returns, the fill is no longer called.
  virtual void stop() = 0;
  // The fill reported the end and everything it gave has been played out.
  virtual bool finished() const = 0;
  // True when samples are taken in real time, false when as fast as rendered.
  virtual bool paced() const = 0;
};

// The output PACK_AUDIO names (an unknown value: a note and the silent sink).
std::unique_ptr<Output> open_output();

std::unique_ptr<Output> make_sdl_output();
// Frames of the sound device's buffer at a rate: about 64 ms, for the
// sound server's sake (each buffer is one request to it) and the keys'.
int device_buffer_frames(int rate);
std::unique_ptr<Output> make_silent_output();
std::unique_ptr<Output> make_wav_output(const std::string& path);
std::unique_ptr<Output> make_stream_output(const std::string& path);

}  // namespace audio
