// The speed at which "type" shows art, as it arrived over a modem:
// PACK_BAUD=N bits per second, 300 to 115200, ten bits a byte (a start
// bit, eight data bits, a stop bit). Unset means full speed.
#pragma once
#include <string>

namespace baud_rate {

constexpr int kSlowest = 300;
constexpr int kFastest = 115200;
constexpr int kBitsPerByte = 10;

struct Setting {
  int bits_per_second = 0;  // 0: full speed
  bool bad = false;         // given, but not a speed from kSlowest to kFastest
};

// A decimal number of bits per second; null or empty: full speed. Anything
// else (signs, spaces, units, out of range) is bad, and means full speed.
Setting parse(const char* text);
Setting from_environment();  // PACK_BAUD

// One line for the user about a bad PACK_BAUD, empty when it is good.
std::string note(const char* text);

}  // namespace baud_rate
