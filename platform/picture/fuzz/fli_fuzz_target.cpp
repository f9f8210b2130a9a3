// Fuzz target: any bytes through the FLI/FLC decoder, frame after frame.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "fli_decoder.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  picture::FliAnimation a;
  std::string error;
  if (!a.open(std::vector<uint8_t>(data, data + size), error)) return 0;
  while (a.next(error) == picture::FliAnimation::Step::Frame) {}
  picture::RgbaFrame frame;
  a.to_rgba(frame);
  return 0;
}
