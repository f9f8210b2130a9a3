// Boxes, text and screen rectangles on the form's io.
#include "drawing.h"

#include <algorithm>

#include "colour_setting.h"
#include "common/screen/fixed_text.h"
#include "form_io.h"

namespace form {
namespace {

// The nine frame positions, completed by the rules of DISPBOX. A zero
// fill means the inside is left alone.
struct Frame {
  char part[9];
  bool has_fill;
};

Frame complete(std::string_view given) {
  Frame f{};
  if (given.size() > 9) given = given.substr(0, 9);
  if (given.empty()) given = " ";
  for (int i = 0; i < 9; ++i) f.part[i] = i < static_cast<int>(given.size()) ? given[i] : given.back();
  f.has_fill = given.size() != 8;
  return f;
}

void row_of(int row, int left, int right, char first, char middle, char last, uint8_t attr) {
  FixedText<80> line;
  for (int c = left; c <= right; ++c) line += c == left ? first : c == right ? last : middle;
  io().put(row, left, line.view(), attr);
}

}  // namespace

void DISPBOX(int top, int left, int bottom, int right, std::string_view frame_text) {
  top = std::max(top, 0);
  left = std::max(left, 0);
  bottom = std::min(bottom, screen::kRows - 1);
  right = std::min(right, screen::kCols - 1);
  if (bottom < top || right < left) return;
  Frame f = complete(frame_text);
  uint8_t attr = colours().standard;
  enum { TL, T, TR, R, BR, B, BL, L, Fill };
  if (top == bottom) {
    row_of(top, left, right, f.part[T], f.part[T], f.part[T], attr);
  } else {
    row_of(top, left, right, f.part[TL], f.part[T], f.part[TR], attr);
    for (int r = top + 1; r < bottom; ++r) {
      if (f.has_fill) {
        row_of(r, left, right, f.part[L], f.part[Fill], f.part[R], attr);
      } else {
        io().put(r, left, std::string_view(&f.part[L], 1), attr);
        if (right != left) io().put(r, right, std::string_view(&f.part[R], 1), attr);
      }
    }
    row_of(bottom, left, right, f.part[BL], f.part[B], f.part[BR], attr);
  }
  io().set_cursor(std::min(top + 1, screen::kRows - 1), std::min(left + 1, screen::kCols - 1));
}

void SAY_ATTR(int row, int col, std::string_view text, uint8_t attr) { io().put(row, col, text, attr); }

void SAY(int row, int col, std::string_view text) { SAY_ATTR(row, col, text, colours().standard); }

void SAY(int row, int col, std::string_view text, std::string_view colour_pair) {
  SAY_ATTR(row, col, text, parse_colour_pair(colour_pair, colours().standard));
}

void SAVESCREEN(int top, int left, int bottom, int right, SavedScreen& out) {
  out.top = top;
  out.left = left;
  out.bottom = bottom;
  out.right = right;
  out.cursor_row = io().cursor_row();
  out.cursor_col = io().cursor_col();
  out.attr = io().attribute();
  io().save(top, left, bottom, right, out.cells);
}

void RESTSCREEN(int top, int left, int bottom, int right, const SavedScreen& saved) {
  // The saved cells fit a rectangle of the same size only.
  if (bottom - top != saved.bottom - saved.top || right - left != saved.right - saved.left) return;
  if (top < 0 || left < 0 || bottom >= screen::kRows || right >= screen::kCols) return;
  io().restore(top, left, bottom, right, saved.cells);
}

}  // namespace form
