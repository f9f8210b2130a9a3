// The PCM format a player sends to the output: sample rate, channels and the
// sample depth the device had. Modules are always rendered as signed 16-bit
// samples; a depth of 8 bits or less is sent as unsigned 8-bit bytes (as the
// 8-bit cards took them), 9 to 16 bits as signed 16-bit little-endian words,
// and a depth below the container's keeps only its top bits, so that a
// 6-bit speaker sounds like one.
#pragma once
#include <cstddef>
#include <cstdint>

namespace audio {

struct SampleFormat {
  int rate = 48000;   // frames per second
  int channels = 2;   // 1 or 2
  int bits = 16;      // 1..16

  int container_bytes() const { return bits <= 8 ? 1 : 2; }
  int frame_bytes() const { return container_bytes() * channels; }
  bool valid() const {
    return rate >= 4000 && rate <= 192000 && (channels == 1 || channels == 2) && bits >= 1 &&
           bits <= 16;
  }
  bool operator==(const SampleFormat&) const = default;
};

// The byte of silence in the format's container (0x80 for unsigned 8-bit).
uint8_t silence_byte(const SampleFormat& format);

// Converts `count` rendered samples to the format's container and depth,
// scaled by `volume` percent (0..100, 100 leaves them as they are). `out`
// holds count * container_bytes() bytes; 16-bit words are little-endian.
void convert_samples(const int16_t* in, std::size_t count, const SampleFormat& format,
                     int volume, uint8_t* out);

}  // namespace audio
