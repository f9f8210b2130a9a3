// Boxes, text at a position and saved screen rectangles, cell by cell.
#include "drawing.h"

#include "form_fixture.h"

namespace {

using DrawingTest = FormTest;

TEST_F(DrawingTest, BoxWithFillDrawsEveryFramePart) {
  form::DISPBOX(2, 3, 5, 8, "123456789");
  EXPECT_EQ(io.text(2, 3, 6), "122223");
  EXPECT_EQ(io.text(3, 3, 6), "899994");
  EXPECT_EQ(io.text(4, 3, 6), "899994");
  EXPECT_EQ(io.text(5, 3, 6), "766665");
  EXPECT_TRUE(run_has_attr(3, 3, 6, kStandard));
  EXPECT_EQ(io.model.row, 3);
  EXPECT_EQ(io.model.col, 4);
}

TEST_F(DrawingTest, EightCharactersLeaveTheInsideAlone) {
  io.put(3, 4, "xyzw", 0x07);
  form::DISPBOX(2, 3, 4, 8, "12345678");
  EXPECT_EQ(io.text(3, 3, 6), "8xyzw4");
  EXPECT_EQ(attr(3, 5), 0x07);
}

TEST_F(DrawingTest, AShortFrameRepeatsItsLastCharacter) {
  form::DISPBOX(0, 0, 2, 4, "ab");
  EXPECT_EQ(io.text(0, 0, 5), "abbbb");
  EXPECT_EQ(io.text(1, 0, 5), "bbbbb") << "the repeated character fills as well";
  EXPECT_EQ(io.text(2, 0, 5), "bbbbb");
}

TEST_F(DrawingTest, OneRowBoxIsOnlyTheTopEdgeWithoutCorners) {
  form::DISPBOX(0, 0, 24, 79, "\xC9\xCD\xBB\xBA\xBC\xCD\xC8\xBA ");
  form::DISPBOX(3, 1, 3, 78, "\xC9\xCD\xBB\xBA\xBC\xCD\xC8\xBA");
  EXPECT_EQ(row(3), "║══════════════════════════════════════════════════════════════════════════════║");
  EXPECT_EQ(row(0, 0, 3), "╔══");
  EXPECT_EQ(row(24, 77, 3), "══╝");
  EXPECT_EQ(io.model.row, 4);
  EXPECT_EQ(io.model.col, 2);
}

TEST_F(DrawingTest, SayUsesTheStandardColourOrTheGivenPair) {
  form::SAY(23, 30, "Press ESC to Exit", "W+*/B+");
  EXPECT_EQ(io.text(23, 30, 17), "Press ESC to Exit");
  EXPECT_TRUE(run_has_attr(23, 30, 17, 0x9F));
  EXPECT_EQ(io.model.col, 47) << "the cursor just after the text";
  form::SAY(1, 30, "DRAV Application");
  EXPECT_TRUE(run_has_attr(1, 30, 16, kStandard));
}

TEST_F(DrawingTest, RestscreenPutsTheRectangleBack) {
  for (int r = 0; r < 25; ++r) io.put(r, 0, std::string(80, static_cast<char>('a' + r % 26)), static_cast<uint8_t>(r));
  screen::Model before = io.model;
  form::SavedScreen saved;
  form::SAVESCREEN(5, 23, 11, 37, saved);
  form::DISPBOX(5, 23, 11, 37, "\xDA\xC4\xBF\xB3\xD9\xC4\xC0\xB3 ");
  EXPECT_EQ(io.text(5, 23, 1), "\xDA");
  form::RESTSCREEN(5, 23, 11, 37, saved);
  for (int r = 0; r < 25; ++r)
    for (int c = 0; c < 80; ++c) {
      ASSERT_EQ(io.model.cells[r][c].ch, before.cells[r][c].ch) << r << "," << c;
      ASSERT_EQ(io.model.cells[r][c].attr, before.cells[r][c].attr) << r << "," << c;
    }
}

}  // namespace
