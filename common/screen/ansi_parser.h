// The ANSI.SYS byte-stream parser: splits the bytes written to the console
// into printable characters, control characters and CSI sequences, and
// hands them to an executor. It keeps its state between calls, so a
// sequence may arrive split across writes. It never fails: unknown or
// overlong sequences are dropped.
#pragma once
#include <cstddef>
#include <cstdint>

namespace ansi {

constexpr int kMaxParams = 16;

class Executor {
 public:
  virtual ~Executor() = default;
  virtual void print(uint8_t ch) = 0;
  // A run of printable bytes; the default prints them one by one.
  virtual void print_run(const uint8_t* bytes, std::size_t length) {
    for (std::size_t i = 0; i < length; ++i) print(bytes[i]);
  }
  virtual void control(uint8_t ch) = 0;  // BEL BS TAB LF CR
  // ESC [ private? params final. Missing parameters are -1.
  virtual void csi(char final, char private_marker, const int* params, int count) = 0;
};

class Parser {
 public:
  void feed(const uint8_t* bytes, std::size_t length, Executor& out);
  void reset() { state_ = State::Ground; }

 private:
  enum class State : uint8_t { Ground, Escape, Csi, CsiIgnore };
  void start_csi();
  State state_ = State::Ground;
  int params_[kMaxParams] = {};
  int count_ = 0;
  char private_ = 0;
  bool have_digit_ = false;
};

}  // namespace ansi
