// The form's io on a plain screen model and a string of DOS key codes, for
// tests: no terminal, no waiting. When the keys are used up the next read
// throws KeysUsedUp, so a test that expects more keys than it gave fails
// instead of hanging.
#pragma once
#include <stdexcept>
#include <string>

#include "form_io.h"

namespace form {

struct KeysUsedUp : std::runtime_error {
  KeysUsedUp() : std::runtime_error("the scripted keys are used up") {}
};

class ModelIo : public FormIo {
 public:
  explicit ModelIo(std::string keys = {}) : keys_(std::move(keys)) {}

  void put(int row, int col, std::string_view chars, uint8_t attr) override;
  void set_cursor(int row, int col) override;
  int cursor_row() override { return model.row; }
  int cursor_col() override { return model.col; }
  void show_cursor(bool visible) override { cursor_visible = visible; }
  uint8_t attribute() override { return model.attr; }
  void set_attribute(uint8_t attr) override { model.attr = attr; }
  void save(int top, int left, int bottom, int right, screen::Cell* cells) override;
  void restore(int top, int left, int bottom, int right, const screen::Cell* cells) override;

  int read_key() override;
  void clear_keys() override { queue_.clear(); }
  void stuff_keys(std::string_view codes) override { queue_.append(codes); }

  void bell() override { ++bells; }
  void wait_ticks(int ticks) override { waited_ticks += ticks; }

  void add_keys(std::string_view more) { keys_.append(more); }
  size_t keys_left() const { return keys_.size() - position_ + queue_.size(); }

  // Text of a row from a column (CP437 bytes).
  std::string text(int row, int col, int length) const;
  uint8_t attr_at(int row, int col) const { return model.cells[row][col].attr; }

  screen::Model model;
  bool cursor_visible = true;
  int bells = 0;
  int waited_ticks = 0;

 private:
  std::string keys_;
  size_t position_ = 0;
  std::string queue_;  // type-ahead put in by stuff_keys, read first
};

}  // namespace form
