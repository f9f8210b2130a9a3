// ANSI.SYS stream parser (see ansi_parser.h). Parameters are capped at 16
// and their values at 9999; a sequence that grows past that is ignored to
// its final byte.
#include "common/screen/ansi_parser.h"

namespace ansi {

void Parser::start_csi() {
  state_ = State::Csi;
  count_ = 0;
  private_ = 0;
  have_digit_ = false;
  for (int& p : params_) p = -1;
}

void Parser::feed(const uint8_t* bytes, std::size_t length, Executor& out) {
  for (std::size_t i = 0; i < length; ++i) {
    uint8_t b = bytes[i];
    switch (state_) {
      case State::Ground:
        if (b >= 0x20) {
          // Printable text comes in runs: hand the whole run over.
          std::size_t end = i + 1;
          while (end < length && bytes[end] >= 0x20) ++end;
          out.print_run(bytes + i, end - i);
          i = end - 1;
        } else if (b == 0x1B) {
          state_ = State::Escape;
        } else if (b == 7 || b == 8 || b == 9 || b == 10 || b == 13) {
          out.control(b);
        } else {
          out.print(b);
        }
        break;
      case State::Escape:
        if (b == '[') {
          start_csi();
        } else if (b == 0x1B) {
          // ESC ESC: the first one is dropped, the second may start a sequence
        } else {
          state_ = State::Ground;  // ESC and a byte that starts nothing: the ESC is dropped
          if (b == 7 || b == 8 || b == 9 || b == 10 || b == 13) out.control(b);
          else out.print(b);
        }
        break;
      case State::Csi:
      case State::CsiIgnore:
        if ((b >= '0' && b <= '9') || b == ';') {
          if (state_ == State::CsiIgnore) break;
          // Parameters come in runs (most of a picture's bytes are colour
          // changes): the run is read here in one go.
          for (;;) {
            if (count_ == 0) count_ = 1;
            if (b == ';') {
              if (count_ == kMaxParams) {
                state_ = State::CsiIgnore;
                break;
              }
              ++count_;
            } else {
              int& p = params_[count_ - 1];
              if (p < 0) p = 0;
              if (p < 1000) p = p * 10 + (b - '0');
              else p = 9999;
              have_digit_ = true;
            }
            if (i + 1 == length) break;
            const uint8_t next = bytes[i + 1];
            if (!((next >= '0' && next <= '9') || next == ';')) break;
            b = next;
            ++i;
          }
        } else if ((b == '?' || b == '=' || b == '>' || b == '<') && count_ == 0 && !have_digit_ && private_ == 0) {
          private_ = static_cast<char>(b);
        } else if (b >= 0x40 && b <= 0x7E) {
          if (state_ == State::Csi) out.csi(static_cast<char>(b), private_, params_, count_);
          state_ = State::Ground;
        } else if (b >= 0x20 && b <= 0x2F) {
          // intermediate bytes: kept out of the parameters
        } else if (b == 0x1B) {
          state_ = State::Escape;  // a new sequence cuts the broken one
        } else if (b < 0x20) {
          if (b == 7 || b == 8 || b == 9 || b == 10 || b == 13) out.control(b);
        } else {
          state_ = State::CsiIgnore;  // bytes that cannot be part of a sequence
        }
        break;
    }
  }
}

}  // namespace ansi
