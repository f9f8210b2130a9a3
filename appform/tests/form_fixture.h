// A form on a screen model with scripted keys and the settings MAIN makes
// for a run, for the tests of the runtime and the pages.
#pragma once
#include <gtest/gtest.h>

#include <string>

#include "colour_setting.h"
#include "common/screen/cp437.h"
#include "field_editor.h"
#include "lightbar_menu.h"
#include "model_io.h"
#include "test_keys.h"

class FormTest : public ::testing::Test {
 protected:
  void SetUp() override {
    form::set_io(&io);
    form::SETCOLOR("w+/B+,B/W,,,G+/N");
    form::STATUS_DISPLAY(false);
    form::MENU_WRAP(true);
    form::READEXIT(true);
    form::GETLIST.clear();
  }
  void TearDown() override { form::set_io(nullptr); }

  void keys(const std::string& k) { io.add_keys(k); }
  // A row's characters as UTF-8.
  std::string row(int r, int col = 0, int length = 80) const {
    return cp437::to_utf8(io.text(r, col, length));
  }
  uint8_t attr(int r, int c) const { return io.attr_at(r, c); }
  // Whether every cell of a run has the attribute.
  bool run_has_attr(int r, int col, int length, uint8_t a) const {
    for (int c = col; c < col + length; ++c)
      if (io.attr_at(r, c) != a) return false;
    return true;
  }

  static constexpr uint8_t kStandard = 0x1F;    // w+/B+
  static constexpr uint8_t kEnhanced = 0x71;    // B/W
  static constexpr uint8_t kUnselected = 0x0A;  // G+/N

  form::ModelIo io;
};
