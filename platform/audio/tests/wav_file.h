// Test side of WAV files: reads the PCM format chunk and the data chunk of a
// file written by us or by openmpt123.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace audio_test {

struct WavFile {
  int rate = 0, channels = 0, bits = 0, format_tag = 0;
  std::vector<uint8_t> data;   // the data chunk as stored
  std::size_t frames() const { return channels && bits ? data.size() / (channels * bits / 8) : 0; }
  // Samples as signed 16-bit values (8-bit data scaled up: (b - 128) << 8).
  std::vector<int16_t> samples16() const;
};

// False with `error` set when the file is no PCM WAV we can read.
bool read_wav(const std::string& path, WavFile& out, std::string* error);

// A fresh temporary directory, removed with its contents at destruction.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  const std::string& path() const { return path_; }
  std::string file(const std::string& name) const { return path_ + "/" + name; }
  void write(const std::string& name, const std::string& bytes) const;

 private:
  std::string path_;
};

std::string corpus_module(const std::string& name);  // host path in the shared corpus
std::vector<std::string> corpus_modules();           // file names, sorted

}  // namespace audio_test
