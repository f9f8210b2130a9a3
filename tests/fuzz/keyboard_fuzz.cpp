// Fuzz target: any terminal bytes through the keyboard decoder. The pair
// FF 00 stands for the timeout (no byte came for a while); every other
// byte is a byte from the terminal. Checked: every key is a DOS key code;
// one byte gives at most the 8 keys the decoder's callers have room for;
// a printable character typed outside a sequence is that key; and after
// the last timeout nothing is held back.
#include <cstddef>
#include <cstdint>

#include "fuzz_check.h"
#include "common/terminal/keyboard.h"

namespace {

constexpr int kRoom = 8;  // keys the decoder's add() and timeout() hold for one byte

FUZZ_UNTRACED void check_key(int k) {
  bool ordinary = k >= 0 && k <= 0xFF;
  bool extended = (k & ~0xFF) == keyboard::kExtended && (k & 0xFF) != 0;
  FUZZ_CHECK(ordinary || extended || k == keyboard::kBreak, "not a DOS key code");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  keyboard::Decoder decoder;
  int out[64];
  for (std::size_t i = 0; i < size; ++i) {
    int n;
    if (data[i] == 0xFF && i + 1 < size && data[i + 1] == 0x00) {
      ++i;
      n = decoder.flush(out);
      FUZZ_CHECK(!decoder.pending(), "the timeout left bytes held");
    } else {
      const uint8_t b = data[i];
      const bool plain = !decoder.pending() && b >= 0x20 && b <= 0x7E;
      n = decoder.add_byte(b, out);
      if (plain) FUZZ_CHECK(n == 1 && out[0] == b, "a printable character is not its own key");
    }
    FUZZ_CHECK(n >= 0 && n <= kRoom, "more keys from one byte than the callers hold");
    for (int k = 0; k < n; ++k) check_key(out[k]);
  }
  decoder.timeout(check_key);
  FUZZ_CHECK(!decoder.pending(), "bytes held after the final timeout");
  return 0;
}
