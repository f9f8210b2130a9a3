// An entry variable of the form: a fixed-width text padded with blanks on
// the right, or a whole number of a given count of digits.
#pragma once
#include <cstring>
#include <string_view>

namespace form {

constexpr int kMaxEntryWidth = 78;

struct EntryVariable {
  enum class Kind : unsigned char { Character, Numeric };

  Kind kind = Kind::Character;
  int width = 0;                  // characters, or digits of a number
  char text[kMaxEntryWidth + 1] = {};
  long number = 0;

  static EntryVariable character(int w) {
    EntryVariable v;
    v.kind = Kind::Character;
    v.width = w > kMaxEntryWidth ? kMaxEntryWidth : w;
    v.set_text("");
    return v;
  }
  static EntryVariable numeric(int digits) {
    EntryVariable v;
    v.kind = Kind::Numeric;
    v.width = digits;
    return v;
  }

  bool numeric_kind() const { return kind == Kind::Numeric; }
  std::string_view value() const { return {text, static_cast<size_t>(width)}; }
  // Left-aligned, padded with blanks or cut to the width.
  void set_text(std::string_view s) {
    size_t n = s.size() < static_cast<size_t>(width) ? s.size() : static_cast<size_t>(width);
    std::memcpy(text, s.data(), n);
    std::memset(text + n, ' ', static_cast<size_t>(width) - n);
    text[width] = '\0';
  }
  // Without the blanks at either end.
  std::string_view trimmed() const {
    std::string_view v = value();
    size_t a = v.find_first_not_of(' ');
    if (a == std::string_view::npos) return {};
    size_t b = v.find_last_not_of(' ');
    return v.substr(a, b - a + 1);
  }
};

}  // namespace form
