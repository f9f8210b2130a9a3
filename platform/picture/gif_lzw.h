// The LZW decoding of one GIF picture's data: the sub-blocks after its
// minimum code size, to colour indexes in the order they were written
// (interlaced pictures are put in row order by the caller).
#pragma once
#include <cstddef>
#include <cstdint>
#include <span>

namespace picture {

// Decodes the picture whose LZW minimum code size is at `data[0]`, the
// sub-blocks after it, into `out` (its size is the picture's pixels). False
// when the codes are damaged or end before every pixel has come; codes
// after the last pixel are ignored, as other decoders ignore them.
bool decode_gif_lzw(std::span<const uint8_t> data, std::span<uint8_t> out);

}  // namespace picture
