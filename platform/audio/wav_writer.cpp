// The WAV sink's file: PCM format chunk, then the data chunk.
#include "wav_writer.h"

#include <cerrno>
#include <cstring>

namespace audio {
namespace {

void put16(uint8_t* p, uint32_t v) {
  p[0] = static_cast<uint8_t>(v);
  p[1] = static_cast<uint8_t>(v >> 8);
}
void put32(uint8_t* p, uint32_t v) {
  put16(p, v & 0xFFFF);
  put16(p + 2, v >> 16);
}

// A RIFF file cannot say more than 4 GiB; longer data keeps the largest
// whole-frame size that fits.
constexpr uint64_t kMaxData = 0xFFFFFFFFull - 36;

}  // namespace

bool WavWriter::open(const std::string& path, const SampleFormat& format, std::string* error) {
  close();
  format_ = format;
  data_bytes_ = 0;
  file_ = std::fopen(path.c_str(), "wb");
  if (!file_) {
    if (error) *error = std::strerror(errno);
    return false;
  }
  if (!write_header()) {
    if (error) *error = std::strerror(errno);
    std::fclose(file_);
    file_ = nullptr;
    return false;
  }
  return true;
}

bool WavWriter::write_header() {
  uint8_t h[44];
  const uint32_t frame = static_cast<uint32_t>(format_.frame_bytes());
  uint64_t data = data_bytes_ > kMaxData ? kMaxData - kMaxData % frame : data_bytes_;
  std::memcpy(h, "RIFF", 4);
  put32(h + 4, static_cast<uint32_t>(36 + data));
  std::memcpy(h + 8, "WAVEfmt ", 8);
  put32(h + 16, 16);
  put16(h + 20, 1);  // PCM
  put16(h + 22, static_cast<uint32_t>(format_.channels));
  put32(h + 24, static_cast<uint32_t>(format_.rate));
  put32(h + 28, static_cast<uint32_t>(format_.rate) * frame);
  put16(h + 32, frame);
  put16(h + 34, static_cast<uint32_t>(format_.container_bytes() * 8));
  std::memcpy(h + 36, "data", 4);
  put32(h + 40, static_cast<uint32_t>(data));
  return std::fseek(file_, 0, SEEK_SET) == 0 && std::fwrite(h, 1, sizeof h, file_) == sizeof h;
}

bool WavWriter::write(const uint8_t* bytes, std::size_t size) {
  if (!file_) return false;
  if (std::fwrite(bytes, 1, size, file_) != size) return false;
  data_bytes_ += size;
  return true;
}

bool WavWriter::close() {
  if (!file_) return true;
  bool ok = write_header();
  ok = std::fclose(file_) == 0 && ok;
  file_ = nullptr;
  return ok;
}

}  // namespace audio
