// Rendered 16-bit samples to the container and depth of the output format.
#include "sample_format.h"

#include <bit>
#include <cstring>

namespace audio {

uint8_t silence_byte(const SampleFormat& format) { return format.container_bytes() == 1 ? 0x80 : 0; }

void convert_samples(const int16_t* in, std::size_t count, const SampleFormat& format,
                     int volume, uint8_t* out) {
  if (volume < 0) volume = 0;
  if (volume > 100) volume = 100;
  if (format.container_bytes() == 1) {
    // Top 8 bits, offset to unsigned, then the depth's own top bits.
    const uint8_t keep = static_cast<uint8_t>(0xFF << (8 - (format.bits < 8 ? format.bits : 8)));
    for (std::size_t i = 0; i < count; ++i) {
      int v = volume == 100 ? in[i] : in[i] * volume / 100;
      out[i] = static_cast<uint8_t>(((v >> 8) + 128) & keep);
    }
    return;
  }
  if (format.bits == 16 && volume == 100 && std::endian::native == std::endian::little) {
    std::memcpy(out, in, count * 2);  // already what the device takes
    return;
  }
  const int drop = 16 - format.bits;
  for (std::size_t i = 0; i < count; ++i) {
    int v = volume == 100 ? in[i] : in[i] * volume / 100;
    if (drop > 0) v = (v >> drop) * (1 << drop);  // floor to the depth's step
    const auto u = static_cast<uint16_t>(static_cast<int16_t>(v));
    out[2 * i] = static_cast<uint8_t>(u & 0xFF);
    out[2 * i + 1] = static_cast<uint8_t>(u >> 8);
  }
}

}  // namespace audio
