// Pictures: parsing, what a position takes, and the value as shown.
#include "picture.h"

#include <cstdio>
#include <cstring>

namespace form {
namespace {

// Small and capital letters of code page 437 beyond ASCII.
constexpr uint8_t kCapitals[][2] = {
    {0x81, 0x9A}, {0x82, 0x90}, {0x84, 0x8E}, {0x86, 0x8F},
    {0x87, 0x80}, {0x91, 0x92}, {0x94, 0x99}, {0xA4, 0xA5},
};

bool is_letter(uint8_t c) {
  if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')) return true;
  for (const auto& pair : kCapitals)
    if (c == pair[0] || c == pair[1]) return true;
  return false;
}

bool is_digit(uint8_t c) { return c >= '0' && c <= '9'; }

bool is_slot(char c) { return c && std::strchr("9#!XAN", c) != nullptr; }

}  // namespace

uint8_t to_capital(uint8_t c) {
  if (c >= 'a' && c <= 'z') return static_cast<uint8_t>(c - 32);
  for (const auto& pair : kCapitals)
    if (c == pair[0]) return pair[1];
  return c;
}

Picture make_picture(std::string_view text, const EntryVariable& var) {
  Picture p;
  p.numeric = var.numeric_kind();
  bool capitals = false;
  std::string_view tmpl = text;
  if (!text.empty() && text[0] == '@') {
    size_t end = text.find(' ');
    std::string_view functions = text.substr(1, end == std::string_view::npos ? text.npos : end - 1);
    capitals = functions.find('!') != std::string_view::npos;
    tmpl = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
  }
  if (tmpl.empty()) {
    // No template: one position per character (or digit) of the variable.
    p.width = var.width;
    for (int i = 0; i < p.width; ++i) p.slot[i] = p.numeric ? '9' : capitals ? '!' : 'X';
  } else {
    p.width = static_cast<int>(tmpl.size() < kMaxEntryWidth ? tmpl.size() : kMaxEntryWidth);
    for (int i = 0; i < p.width; ++i) {
      char c = tmpl[i];
      if (is_slot(c)) p.slot[i] = (capitals && c == 'X') ? '!' : c == '#' ? '9' : c;
      else p.fixed[i] = c;
    }
  }
  for (int i = 0; i < p.width; ++i)
    if (p.slot[i]) p.editable[p.editable_count++] = i;
  return p;
}

bool accepts(const Picture& p, int index, uint8_t ch, uint8_t& stored) {
  if (index < 0 || index >= p.editable_count) return false;
  char slot = p.slot[p.editable[index]];
  stored = ch;
  switch (slot) {
    case '9': return is_digit(ch);
    case '!': stored = to_capital(ch); return true;
    case 'X': return true;
    case 'A': return is_letter(ch);
    case 'N': return is_letter(ch) || is_digit(ch);
    default: return false;
  }
}

void format_value(const Picture& p, const EntryVariable& var, char* buffer) {
  if (p.numeric) {
    // Room for the widest field, and for a long's 20 characters.
    char digits[kMaxEntryWidth + 24];
    int n = std::snprintf(digits, sizeof digits, "%*ld", p.width, var.number);
    if (n > p.width) std::memset(buffer, '*', static_cast<size_t>(p.width));
    else std::memcpy(buffer, digits, static_cast<size_t>(p.width));
    return;
  }
  for (int i = 0; i < p.width; ++i) {
    char c = i < var.width ? var.text[i] : ' ';
    buffer[i] = p.slot[i] ? c : p.fixed[i];
  }
}

void store_value(const Picture& p, const char* buffer, EntryVariable& var) {
  if (p.numeric) {
    long value = 0;
    bool negative = false, any = false;
    for (int i = 0; i < p.width; ++i) {
      char c = buffer[i];
      if (c == '-' && !any) negative = true;
      if (is_digit(static_cast<uint8_t>(c))) {
        any = true;
        if (value < 100000000000000L) value = value * 10 + (c - '0');
      }
    }
    var.number = negative ? -value : value;
    return;
  }
  // Positions beyond the picture keep what the variable held.
  for (int i = 0; i < p.width && i < var.width; ++i) var.text[i] = buffer[i];
}

}  // namespace form
