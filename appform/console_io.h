// The form's io on the shared console: what the form draws lands in the
// console segment (so a whole-screen save holds what the front end drew)
// and on the terminal at once.
#pragma once
#include "form_io.h"

namespace form {

class ConsoleIo : public FormIo {
 public:
  void put(int row, int col, std::string_view chars, uint8_t attr) override;
  void set_cursor(int row, int col) override;
  int cursor_row() override;
  int cursor_col() override;
  void show_cursor(bool visible) override;
  uint8_t attribute() override;
  void set_attribute(uint8_t attr) override;
  void save(int top, int left, int bottom, int right, screen::Cell* cells) override;
  void restore(int top, int left, int bottom, int right, const screen::Cell* cells) override;
  int read_key() override;
  void clear_keys() override;
  void stuff_keys(std::string_view codes) override;
  void bell() override;
  void wait_ticks(int ticks) override;
};

}  // namespace form
