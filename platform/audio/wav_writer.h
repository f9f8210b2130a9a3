// A RIFF WAVE file of PCM samples, written as it comes: a 44-byte header
// whose sizes are filled in when the file is closed.
#pragma once
#include <cstdint>
#include <cstdio>
#include <string>

#include "sample_format.h"

namespace audio {

class WavWriter {
 public:
  WavWriter() = default;
  ~WavWriter() { close(); }
  WavWriter(const WavWriter&) = delete;
  WavWriter& operator=(const WavWriter&) = delete;

  // Creates (or truncates) the file; false with `error` set on failure.
  bool open(const std::string& path, const SampleFormat& format, std::string* error);
  // Whole frames in the format's container bytes.
  bool write(const uint8_t* bytes, std::size_t size);
  // Writes the final sizes; safe to call twice.
  bool close();
  uint64_t data_bytes() const { return data_bytes_; }

 private:
  bool write_header();
  std::FILE* file_ = nullptr;
  SampleFormat format_;
  uint64_t data_bytes_ = 0;
};

}  // namespace audio
