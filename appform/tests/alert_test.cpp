// The alert box: layout, keys and results, and the screen under it.
#include "alert.h"

#include <array>
#include <cstdlib>

#include "application_run.h"
#include "form_fixture.h"

namespace {

using namespace keys;

using AlertTest = FormTest;

TEST_F(AlertTest, KeysAndResults) {
  struct Case {
    const char* what;
    std::string typed;
    int result;
  };
  const Case cases[] = {
      {"Enter picks the first", Enter, 1},
      {"Space picks", " ", 1},
      {"Right", Right + Enter, 2},
      {"Tab", Tab + Tab + Enter, 3},
      {"Right from the last wraps", Right + Right + Right + Enter, 1},
      {"Left from the first wraps", Left + Enter, 3},
      {"Shift-Tab", ShiftTab + ShiftTab + " ", 2},
      {"Y", "y", 1},
      {"N", "N", 2},
      {"E", "e", 3},
      {"other keys are ignored", "xq" + Down + Up + std::string("\x01") + Enter, 1},
      {"Esc closes without a pick", Right + Esc, 0},
  };
  for (const Case& c : cases) {
    form::ModelIo fresh(c.typed);
    form::set_io(&fresh);
    EXPECT_EQ(form::ALERT("Is above Information OK ? ", {"Yes", "No", "Exit"}), c.result) << c.what;
    EXPECT_EQ(fresh.keys_left(), 0u) << c.what;
  }
  form::set_io(&io);
}

TEST_F(AlertTest, NoButtonsGiveOneOk) {
  for (const std::string& close : {Enter, std::string(" "), std::string("o"), std::string("O"), Esc}) {
    form::ModelIo fresh(close);
    form::set_io(&fresh);
    int r = form::ALERT("Saved");
    EXPECT_EQ(r, close == Esc ? 0 : 1);
  }
  form::set_io(&io);
  form::AlertLayout l = form::layout_alert("Saved", nullptr, 0);
  ASSERT_EQ(l.button_count, 1);
  EXPECT_EQ(l.button[0], "Ok");
}

TEST_F(AlertTest, TheBoxIsCentredAndTheScreenComesBack) {
  for (int r = 0; r < 25; ++r) io.put(r, 0, std::string(80, static_cast<char>('a' + r)), static_cast<uint8_t>(r + 1));
  screen::Model before = io.model;
  keys("");
  EXPECT_THROW(form::ALERT("Is above Information OK ? ", {"Yes", "No", "Exit"}), form::KeysUsedUp);
  form::AlertLayout l = form::layout_alert("Is above Information OK ? ", std::array<std::string_view, 3>{"Yes", "No", "Exit"}.data(), 3);
  EXPECT_LE(std::abs(l.left - (79 - l.right)), 1) << "centred across";
  EXPECT_LE(std::abs(l.top - (24 - l.bottom)), 1) << "centred down";
  std::string line = io.text(l.top + 1, l.left, l.right - l.left + 1);
  EXPECT_NE(line.find("Is above Information OK ?"), std::string::npos) << line;
  std::string buttons = io.text(l.button_row, l.left, l.right - l.left + 1);
  EXPECT_NE(buttons.find(" Yes "), std::string::npos);
  EXPECT_LT(buttons.find("Yes"), buttons.find("No"));
  EXPECT_LT(buttons.find("No"), buttons.find("Exit"));
  EXPECT_EQ(attr(l.button_row, l.button_col[0]), 0x70) << "the first button is lit";
  EXPECT_NE(attr(l.button_row, l.button_col[1]), 0x70);

  form::ModelIo again("n");
  again.model = before;
  form::set_io(&again);
  EXPECT_EQ(form::ALERT("Is above Information OK ? ", {"Yes", "No", "Exit"}), 2);
  for (int r = 0; r < 25; ++r)
    for (int c = 0; c < 80; ++c) {
      ASSERT_EQ(again.model.cells[r][c].ch, before.cells[r][c].ch) << r << "," << c;
      ASSERT_EQ(again.model.cells[r][c].attr, before.cells[r][c].attr) << r << "," << c;
    }
  form::set_io(&io);
}

TEST_F(AlertTest, LongLinesBreakAtABlankWithinThreeQuartersOfTheScreen) {
  std::string words;
  for (int i = 0; i < 20; ++i) words += (i ? " word" : "word") + std::to_string(i);
  std::string message = words + ";short";
  form::AlertLayout l = form::layout_alert(message, nullptr, 0);
  EXPECT_LE(l.right - l.left + 1, 60);
  ASSERT_GE(l.line_count, 3);
  for (int i = 0; i < l.line_count - 1; ++i) {
    EXPECT_LE(l.line[i].size(), 56u);
    EXPECT_NE(l.line[i].back(), ' ');
    EXPECT_NE(l.line[i].front(), ' ') << "the blank of the break is dropped";
  }
  EXPECT_EQ(l.line[l.line_count - 1], "short");
  std::string long_word(100, 'x');
  form::AlertLayout unbroken = form::layout_alert(long_word, nullptr, 0);
  EXPECT_EQ(unbroken.line_count, 2) << "a line without blanks is cut";
}

TEST_F(AlertTest, TheUploadNoticeShowsAllItsLines) {
  FixedText<512> msg;
  drav::make_upload_notice("RIVERS.DVK", msg);
  form::AlertLayout l = form::layout_alert(msg.view(), nullptr, 0);
  ASSERT_EQ(l.line_count, 8);
  EXPECT_EQ(l.line[0], "The name of saved file is : RIVERS.DVK");
  EXPECT_EQ(l.line[1], "This file must be uploaded in the DRAV file section to");
  EXPECT_EQ(l.line[2][0], ' ');
  EXPECT_NE(l.line[3][0], ' ');
  EXPECT_EQ(l.line[4][0], ' ');
  EXPECT_EQ(l.line[5], " or any other DRAV HQ.");
  EXPECT_EQ(l.line[6], " This application was brought to you by");
  EXPECT_EQ(l.line[7][0], ' ');
  EXPECT_GT(l.line[7].size(), 1u);
}

}  // namespace
