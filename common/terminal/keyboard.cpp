// Keyboard decoder: xterm, VT220 and Linux console key sequences become DOS
// key codes. A sequence is complete when its final byte arrives; a byte
// that cannot continue it ends it at once (the held Esc is a key of its
// own), and the caller's timeout ends a lone Esc. The terminal's answers to
// queries are told apart by their form: CSI sequences no key sends, and
// strings (DCS, APC, OSC) that begin the way only answers begin.
#include "common/terminal/keyboard.h"

#include "common/screen/cp437.h"

namespace keyboard {
namespace {

int ext(int scan) { return kExtended | scan; }

// Final byte of ESC [ ... or ESC O ... without a number.
int letter_key(uint8_t final, int modifier) {
  bool ctrl = modifier == 5;
  switch (final) {
    case 'A': return ext(ctrl ? key::scan::CtrlUp : key::scan::Up);
    case 'B': return ext(ctrl ? key::scan::CtrlDown : key::scan::Down);
    case 'C': return ext(ctrl ? key::scan::CtrlRight : key::scan::Right);
    case 'D': return ext(ctrl ? key::scan::CtrlLeft : key::scan::Left);
    case 'H': return ext(ctrl ? key::scan::CtrlHome : key::scan::Home);
    case 'F': return ext(ctrl ? key::scan::CtrlEnd : key::scan::End);
    case 'E': return ext(key::scan::Centre);  // keypad 5
    case 'Z': return ext(key::scan::ShiftTab);
    case 'P': return ext(key::scan::F1);  // F1..F4 (ESC O P..S)
    case 'Q': return ext(key::scan::F2);
    case 'R': return ext(key::scan::F3);
    case 'S': return ext(key::scan::F4);
    default: return -1;
  }
}

// ESC [ number ~
int tilde_key(int number, int modifier) {
  bool ctrl = modifier == 5;
  switch (number) {
    case 1: case 7: return ext(ctrl ? key::scan::CtrlHome : key::scan::Home);
    case 2: return ext(key::scan::Ins);
    case 3: return ext(key::scan::Del);
    case 4: case 8: return ext(ctrl ? key::scan::CtrlEnd : key::scan::End);
    case 5: return ext(ctrl ? key::scan::CtrlPgUp : key::scan::PgUp);
    case 6: return ext(ctrl ? key::scan::CtrlPgDn : key::scan::PgDn);
    case 11: return ext(key::scan::F1);
    case 12: return ext(key::scan::F2);
    case 13: return ext(key::scan::F3);
    case 14: return ext(key::scan::F4);
    case 15: return ext(key::scan::F5);
    case 17: return ext(key::scan::F6);
    case 18: return ext(key::scan::F7);
    case 19: return ext(key::scan::F8);
    case 20: return ext(key::scan::F9);
    case 21: return ext(key::scan::F10);
    default: return -1;
  }
}

int plain_key(uint8_t b) {
  if (b == kBreakByte) return kBreak;
  if (b == 0x7F) return key::Backspace;  // the Backspace key of most terminals
  return b;
}

// Answer strings, by the byte after ESC and the bytes that must follow it
// before the body. Alt-P, Alt-_ and Alt-] send ESC and the letter too; they
// stay keys unless the rest of an answer's opening follows at once.
struct StringAnswer {
  uint8_t introducer;
  const char* prefix;
  Answer kind;
};
constexpr StringAnswer kStringAnswers[] = {
    {'P', ">|", Answer::Version},      // XTVERSION
    {'P', "1$r", Answer::Setting},     // DECRQSS, a setting it has
    {'P', "0$r", Answer::Setting},     // DECRQSS, one it does not know (empty)
    {'P', "1+r", Answer::Capability},  // XTGETTCAP, a capability it has
    {'P', "0+r", Answer::NoCapability},
    {'_', "G", Answer::Graphics},      // kitty graphics
    {']', "4;", Answer::Colour},       // palette entry
    {']', "10;", Answer::Foreground},  // default foreground colour
    {']', "11;", Answer::Background},  // default background colour
};

// Whether an answer string may begin with ESC `introducer`.
bool string_answer(uint8_t introducer) {
  for (const StringAnswer& a : kStringAnswers)
    if (a.introducer == introducer) return true;
  return false;
}

// The answer whose opening after ESC and its introducer starts with the
// `length` bytes `held`; null when none does.
const StringAnswer* string_answer_opening(uint8_t introducer, const uint8_t* held, int length) {
  for (const StringAnswer& a : kStringAnswers) {
    if (a.introducer != introducer) continue;
    int i = 0;
    while (i < length && a.prefix[i] && static_cast<uint8_t>(a.prefix[i]) == held[i]) ++i;
    if (i == length) return &a;
  }
  return nullptr;
}

}  // namespace

void Decoder::deliver(Answer kind, const uint8_t* body, int length) {
  if (sink_) sink_->answer(kind, body, length);
}

// The bytes held of an answer's opening that did not go on as one: the
// Esc and what followed it were typed keys.
int Decoder::release_held(int* out) {
  int n = 0;
  out[n++] = 27;
  for (int i = 1; i < length_; ++i) out[n++] = plain_key(buf_[i]);
  length_ = 0;
  return n;
}

int Decoder::string_prefix_byte(uint8_t b, int* out) {
  buf_[length_++] = b;
  const int held = length_ - 2;
  const StringAnswer* a = string_answer_opening(buf_[1], buf_ + 2, held);
  if (a) {
    if (a->prefix[held] == '\0') {
      in_string_ = true;
      string_escape_ = false;
      string_kind_ = a->kind;
      body_start_ = length_;
    }
    return 0;
  }
  --length_;
  int n = release_held(out);
  return n + add_byte(b, out + n);
}

int Decoder::string_byte(uint8_t b, int* out) {
  if (string_escape_) {
    string_escape_ = false;
    in_string_ = false;
    if (b == '\\') {  // ST
      deliver(string_kind_, buf_ + body_start_, length_ - body_start_);
      length_ = 0;
      return 0;
    }
    // Not a terminator: the string is broken off and the ESC begins anew.
    buf_[0] = 0x1B;
    length_ = 1;
    return add_byte(b, out);
  }
  if (b == 0x1B) { string_escape_ = true; return 0; }
  if (b == 0x07) {  // BEL ends an OSC string as ST does
    in_string_ = false;
    deliver(string_kind_, buf_ + body_start_, length_ - body_start_);
    length_ = 0;
    return 0;
  }
  if (b == 0x18 || b == 0x1A) {  // CAN, SUB: the string is cancelled
    in_string_ = false;
    length_ = 0;
    return 0;
  }
  if (length_ < static_cast<int>(sizeof buf_)) buf_[length_++] = b;  // beyond: cut
  return 0;
}

int Decoder::finish_sequence(int* out) {
  // buf_ holds ESC, then '[' or 'O', then parameters and the final byte.
  uint8_t intro = buf_[1];
  uint8_t final = buf_[length_ - 1];
  int numbers[4] = {-1, -1, -1, -1};
  int count = 0;
  bool odd = false;
  for (int i = 2; i < length_ - 1; ++i) {
    uint8_t b = buf_[i];
    if (b >= '0' && b <= '9') {
      if (count == 0) count = 1;
      if (count <= 4) {
        int& n = numbers[count - 1];
        n = (n < 0 ? 0 : n) * 10 + (b - '0');
        if (n > 999) n = 999;
      }
    } else if (b == ';') {
      ++count;
    } else {
      odd = true;  // private markers, mouse reports and the like
    }
  }
  int body_length = length_ - 3;
  length_ = 0;
  if (intro == '[') {
    // Answers: device attributes, window reports, and a cursor position
    // below the first row (on row 1 it reads as a function key).
    Answer kind;
    bool answer = true;
    if (buf_[2] == '?' && final == 'c') kind = Answer::DeviceAttributes;
    else if (buf_[2] == '?' && final == 'S') kind = Answer::GraphicsAttributes;
    else if (!odd && final == 't') kind = Answer::WindowReport;
    else if (!odd && final == 'R' && count == 2 && numbers[0] > 1) kind = Answer::CursorPosition;
    else answer = false;
    if (answer) {
      deliver(kind, buf_ + 2, body_length);
      return 0;
    }
  }
  if (odd) return 0;
  int modifier = count >= 2 ? numbers[1] : -1;
  int key = -1;
  if (intro == '[' && final == '~') key = tilde_key(numbers[0], modifier);
  else key = letter_key(final, intro == 'O' ? numbers[0] : modifier);
  if (key < 0) return 0;
  out[0] = key;
  return 1;
}

int Decoder::add_byte(uint8_t b, int* out) {
  int n = 0;
  if (in_string_) return string_byte(b, out);
  if (discarding_) {
    // The rest of an overlong sequence, up to its final byte.
    if (b >= 0x20 && b <= 0x3F) return 0;
    discarding_ = false;
    if (b >= 0x40 && b <= 0x7E) return 0;
  }
  if (length_ == 0) {
    if (b == 0x1B) { buf_[length_++] = b; return 0; }
    if (b >= 0xC0 && b < 0xF8) { buf_[length_++] = b; return 0; }  // UTF-8 lead
    if (b >= 0x80) return 0;  // stray continuation byte
    out[0] = plain_key(b);
    return 1;
  }
  if (buf_[0] != 0x1B) {  // a UTF-8 character being collected
    if ((b & 0xC0) != 0x80) {
      length_ = 0;
      return add_byte(b, out);
    }
    buf_[length_++] = b;
    int need = buf_[0] >= 0xF0 ? 4 : buf_[0] >= 0xE0 ? 3 : 2;
    if (length_ < need) return 0;
    char32_t cp = buf_[0] & (0x7F >> need);
    for (int i = 1; i < need; ++i) cp = (cp << 6) | (buf_[i] & 0x3F);
    length_ = 0;
    int code = cp437::from_code_point(cp);
    if (code < 0) return 0;
    out[0] = code;
    return 1;
  }
  if (length_ == 1) {
    if (b == '[' || b == 'O') { buf_[length_++] = b; return 0; }
    if (string_answer(b)) { buf_[length_++] = b; return 0; }
    // Esc followed by a byte that starts no sequence: Esc is a key of its own.
    length_ = 0;
    out[n++] = 27;
    return n + add_byte(b, out + n);
  }
  if (string_answer(buf_[1])) return string_prefix_byte(b, out);
  // Linux console F1-F5: ESC [ [ A..E
  if (length_ == 2 && buf_[1] == '[' && b == '[') { buf_[length_++] = b; return 0; }
  if (length_ == 3 && buf_[2] == '[') {
    length_ = 0;
    if (b >= 'A' && b <= 'E') { out[0] = ext(59 + (b - 'A')); return 1; }
    return 0;
  }
  if (b >= 0x40 && b <= 0x7E) {
    buf_[length_++] = b;
    return finish_sequence(out);
  }
  if (b >= 0x20 && b <= 0x3F) {
    if (length_ < static_cast<int>(sizeof buf_) - 1) buf_[length_++] = b;
    else { length_ = 0; discarding_ = true; }  // overlong: dropped
    return 0;
  }
  // A control byte inside a sequence: the sequence is dropped, the byte counts.
  length_ = 0;
  return add_byte(b, out);
}

int Decoder::flush(int* out) {
  discarding_ = false;
  if (length_ == 0) return 0;
  if (in_string_) {  // an answer cut short: dropped
    in_string_ = string_escape_ = false;
    length_ = 0;
    return 0;
  }
  if (buf_[0] == 0x1B && length_ >= 2 && string_answer(buf_[1])) return release_held(out);  // Alt and a letter, typed
  bool lone_escape = buf_[0] == 0x1B && length_ == 1;
  bool escape_bracket = buf_[0] == 0x1B && length_ == 2;
  int n = 0;
  if (lone_escape) out[n++] = 27;
  if (escape_bracket) { out[n++] = 27; out[n++] = buf_[1]; }  // Esc then '[' or 'O' typed
  length_ = 0;
  return n;
}

}  // namespace keyboard
