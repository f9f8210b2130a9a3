// The keyboard decoder: bytes from an xterm-compatible terminal become DOS
// key codes. Fed one byte at a time, plus a timeout when no byte came for a
// while, so a lone Esc is told from the start of an escape sequence.
#pragma once
#include <cstdint>

namespace keyboard {

constexpr int kBreakByte = 0x1C;   // Ctrl-\ stands for Ctrl-Break

// Codes produced: 0..255 for ordinary keys; kExtended | scan for extended
// keys (0 then scan code at the DOS level); kBreak for the break key.
constexpr int kExtended = 0x100;
constexpr int kBreak = 0x200;

class Decoder {
 public:
  // Adds a byte; emits 0, 1 or more keys through `emit`.
  template <typename Emit>
  void add(uint8_t byte, Emit&& emit) {
    int keys[8];
    int n = add_byte(byte, keys);
    for (int i = 0; i < n; ++i) emit(keys[i]);
  }
  // No further byte came in time (or input ended): what was held is emitted.
  template <typename Emit>
  void timeout(Emit&& emit) {
    int keys[8];
    int n = flush(keys);
    for (int i = 0; i < n; ++i) emit(keys[i]);
  }
  bool pending() const { return length_ > 0 || discarding_; }

  int add_byte(uint8_t byte, int* out);  // returns count written to out
  int flush(int* out);

 private:
  int finish_sequence(int* out);
  uint8_t buf_[32] = {};
  int length_ = 0;
  bool discarding_ = false;
};

}  // namespace keyboard
