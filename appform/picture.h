// Entry pictures: what may be typed at each position of a field and how the
// value is shown. "@!" makes every position take any character with letters
// as capitals; a template gives one position per character: "9" and "#" a
// digit, "!" any character as a capital, "X" any character, "A" a letter,
// "N" a letter or digit; any other template character stands fixed and the
// cursor passes over it ("(999)999-9999").
#pragma once
#include <cstdint>
#include <string_view>

#include "entry_variable.h"

namespace form {

struct Picture {
  int width = 0;                     // positions shown
  char slot[kMaxEntryWidth] = {};    // per position: 9 ! X A N, or 0 when fixed
  char fixed[kMaxEntryWidth] = {};   // the fixed character of a position
  int editable[kMaxEntryWidth] = {}; // the positions that take input, in order
  int editable_count = 0;
  bool numeric = false;              // the variable is a number
};

Picture make_picture(std::string_view picture, const EntryVariable& var);

// Whether `ch` may be typed at editable position `index`; `stored` is the
// character the field receives (a capital where the picture asks for one).
bool accepts(const Picture& picture, int index, uint8_t ch, uint8_t& stored);

// The variable's value as the field shows it (`buffer` gets picture.width
// characters), and the field's characters back into the variable.
void format_value(const Picture& picture, const EntryVariable& var, char* buffer);
void store_value(const Picture& picture, const char* buffer, EntryVariable& var);

// Capital of a letter of code page 437 (other characters unchanged).
uint8_t to_capital(uint8_t ch);

}  // namespace form
