// Where the form draws and where its keys come from. The program uses the
// shared console (console_io.cpp); the tests use a screen model and a
// string of keys (model_io.h), so every part of the form runs without a
// terminal. Coordinates count from 0 (row 0..24, column 0..79).
#pragma once
#include <cstdint>
#include <string_view>

#include "common/screen/screen.h"

namespace form {

class FormIo {
 public:
  virtual ~FormIo() = default;
  // Characters of code page 437 from (row, col) in one attribute, wrapping
  // at column 80 and never scrolling; the cursor ends just after them.
  virtual void put(int row, int col, std::string_view chars, uint8_t attr) = 0;
  virtual void set_cursor(int row, int col) = 0;
  virtual int cursor_row() = 0;
  virtual int cursor_col() = 0;
  virtual void show_cursor(bool visible) = 0;
  virtual uint8_t attribute() = 0;            // the colour plain output uses
  virtual void set_attribute(uint8_t attr) = 0;
  // Rectangles, inclusive; `cells` holds them row by row.
  virtual void save(int top, int left, int bottom, int right, screen::Cell* cells) = 0;
  virtual void restore(int top, int left, int bottom, int right, const screen::Cell* cells) = 0;

  // One DOS key code: an extended key gives 0 and then its scan code.
  virtual int read_key() = 0;
  virtual void clear_keys() = 0;
  virtual void stuff_keys(std::string_view codes) = 0;

  virtual void bell() = 0;
  virtual void wait_ticks(int ticks) = 0;     // clock ticks of 1/18.2 second
};

// The form's io; set once at the start of a run (or of a test).
FormIo& io();
void set_io(FormIo* io);

}  // namespace form
