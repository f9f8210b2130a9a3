// The keyboard decoder: bytes from an xterm-compatible terminal become DOS
// key codes. Fed one byte at a time, plus a timeout when no byte came for a
// while, so a lone Esc is told from the start of an escape sequence.
//
// The same bytes carry the terminal's answers to the start-up queries
// (device attributes, version, graphics, palette, cursor position, window
// reports). They are recognised here and handed to an answer sink, or
// dropped when none is set (an answer that came late): never keys.
#pragma once
#include <cstdint>

#include "common/dos/dos_keys.h"

namespace keyboard {

constexpr int kBreakByte = 0x1C;   // Ctrl-\ stands for Ctrl-Break

// Codes produced: 0..255 for ordinary keys; kExtended | scan for extended
// keys (0 then scan code at the DOS level); kBreak for the break key.
constexpr int kExtended = key::kExtended;
constexpr int kBreak = 0x200;

// What the terminal answered, and what the body handed over holds.
enum class Answer : uint8_t {
  DeviceAttributes,  // CSI ? Ps ; ... c        body "?62;4;22"
  CursorPosition,    // CSI row ; col R, row > 1 (CSI 1 ; m R is Shift-F3 and the like)
  WindowReport,      // CSI Ps ; Ps ; Ps t      body "6;16;8"
  GraphicsAttributes,  // CSI ? Pi ; Ps ; Pv ... S  body "?2;0;1000;1000"
  Version,           // DCS > | text ST         body "text"
  Graphics,          // APC G keys ; text ST    body "i=31;OK"
  Colour,            // OSC 4 ; n ; colour ST/BEL body "1;rgb:0000/0000/aaaa"
  Setting,           // DCS 1 $ r text ST       body "0;48:2::1:2:3m" (DECRQSS; DCS 0 $ r: empty)
  Capability,        // DCS 1 + r hex ST        body "524742" or "524742=..." (XTGETTCAP)
  NoCapability,      // DCS 0 + r hex ST
  Foreground,        // OSC 10 ; colour ST/BEL  body "rgb:0000/0000/0000"
  Background,        // OSC 11 ; colour ST/BEL  body "rgb:ffff/ffff/ffff"
};

class AnswerSink {
 public:
  virtual ~AnswerSink() = default;
  // `body` is cut to the decoder's room (kAnswerRoom bytes).
  virtual void answer(Answer kind, const uint8_t* body, int length) = 0;
};

constexpr int kAnswerRoom = 96;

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
  // An answer cut short is dropped, not emitted.
  template <typename Emit>
  void timeout(Emit&& emit) {
    int keys[8];
    int n = flush(keys);
    for (int i = 0; i < n; ++i) emit(keys[i]);
  }
  bool pending() const { return length_ > 0 || discarding_; }
  // Inside what can only be a terminal's answer: a string (DCS, APC, OSC)
  // past its opening, or a CSI sequence with the private marker '?'. The
  // caller may wait longer for its end than for a key's.
  bool in_answer() const { return in_string_ || (length_ >= 3 && buf_[0] == 0x1B && buf_[1] == '[' && buf_[2] == '?'); }
  void set_answer_sink(AnswerSink* sink) { sink_ = sink; }

  int add_byte(uint8_t byte, int* out);  // returns count written to out
  int flush(int* out);

 private:
  int finish_sequence(int* out);
  int string_prefix_byte(uint8_t byte, int* out);
  int string_byte(uint8_t byte, int* out);
  int release_held(int* out);
  void deliver(Answer kind, const uint8_t* body, int length);
  uint8_t buf_[kAnswerRoom] = {};
  int length_ = 0;
  bool discarding_ = false;
  bool in_string_ = false;     // collecting an answer string
  bool string_escape_ = false;  // its ESC of the terminator ESC \ came
  Answer string_kind_ = Answer::Version;
  int body_start_ = 0;
  AnswerSink* sink_ = nullptr;
};

}  // namespace keyboard
