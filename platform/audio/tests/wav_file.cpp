// WAV reading and temporary directories for the audio tests.
#include "wav_file.h"

#include <dirent.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "harness.h"

namespace audio_test {
namespace {
uint32_t get32(const uint8_t* p) { return p[0] | p[1] << 8 | p[2] << 16 | uint32_t(p[3]) << 24; }
uint16_t get16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }
}  // namespace

std::vector<int16_t> WavFile::samples16() const {
  std::vector<int16_t> s;
  if (bits == 8) {
    s.reserve(data.size());
    for (uint8_t b : data) s.push_back(static_cast<int16_t>((b - 128) * 256));
  } else {
    s.reserve(data.size() / 2);
    for (std::size_t i = 0; i + 1 < data.size(); i += 2)
      s.push_back(static_cast<int16_t>(get16(&data[i])));
  }
  return s;
}

bool read_wav(const std::string& path, WavFile& out, std::string* error) {
  std::string bytes = harness::read_file(path);
  const auto* p = reinterpret_cast<const uint8_t*>(bytes.data());
  if (bytes.size() < 12 || std::memcmp(p, "RIFF", 4) != 0 || std::memcmp(p + 8, "WAVE", 4) != 0) {
    *error = "no RIFF WAVE header";
    return false;
  }
  bool have_format = false;
  std::size_t at = 12;
  while (at + 8 <= bytes.size()) {
    uint32_t size = get32(p + at + 4);
    const uint8_t* body = p + at + 8;
    std::size_t available = bytes.size() - at - 8;
    if (std::memcmp(p + at, "fmt ", 4) == 0 && size >= 16 && available >= 16) {
      out.format_tag = get16(body);
      out.channels = get16(body + 2);
      out.rate = static_cast<int>(get32(body + 4));
      out.bits = get16(body + 14);
      have_format = true;
    } else if (std::memcmp(p + at, "data", 4) == 0) {
      if (size > available) {
        *error = "data chunk longer than the file";
        return false;
      }
      out.data.assign(body, body + size);
      if (!have_format) *error = "data before format";
      return have_format;
    }
    at += 8 + size + (size & 1);
  }
  *error = "no data chunk";
  return false;
}

TempDir::TempDir() {
  char pattern[] = "/tmp/audio-test-XXXXXX";
  const char* made = ::mkdtemp(pattern);
  path_ = made ? made : "/tmp";
}

TempDir::~TempDir() {
  std::error_code ec;
  if (path_ != "/tmp") std::filesystem::remove_all(path_, ec);
}

void TempDir::write(const std::string& name, const std::string& bytes) const {
  std::filesystem::create_directories(std::filesystem::path(file(name)).parent_path());
  std::ofstream out(file(name), std::ios::binary);
  out << bytes;
}

std::string corpus_module(const std::string& name) { return std::string(AUDIO_CORPUS_DIR) + "/" + name; }

std::vector<std::string> corpus_modules() {
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(AUDIO_CORPUS_DIR))
    if (e.is_regular_file()) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace audio_test
