// The canvas: the console's ANSI.SYS rules on rows that are never thrown
// away. Window rows count from the canvas row `top_`; a line feed on the
// window's last row moves the window down instead of scrolling cells.
#include "art_canvas.h"

#include <algorithm>

#include "common/screen/ansi_parser.h"
#include "common/screen/ansi_screen.h"

namespace packview {
namespace {

int param(const int* params, int count, int i, int fallback) {
  if (i >= count || params[i] < 0) return fallback;
  return params[i];
}

class Executor final : public ansi::Executor {
 public:
  explicit Executor(Canvas& c) : c_(c) {}
  void print(uint8_t ch) override { c_.put(ch); }
  void control(uint8_t ch) override { c_.control(ch); }
  void csi(char final, char private_marker, const int* params, int count) override {
    c_.csi(final, private_marker, params, count);
  }

 private:
  Canvas& c_;
};

}  // namespace

Canvas::Canvas(int width) : width_(std::clamp(width, 1, kMaxCanvasWidth)) {
  cells_.resize(static_cast<std::size_t>(width_) * screen::kRows);
}

screen::Cell Canvas::at(int row, int col) const {
  if (row < 0 || row >= rows_ || col < 0 || col >= width_) return {};
  return cells_[static_cast<std::size_t>(row) * width_ + col];
}

void Canvas::reach(int canvas_row) {
  if (canvas_row < rows_) return;
  rows_ = canvas_row + 1;
  const std::size_t need = static_cast<std::size_t>(rows_ + screen::kRows) * width_;
  if (cells_.size() < need) cells_.resize(std::max(need, cells_.size() * 2));
}

screen::Cell& Canvas::cell(int row, int col) {
  reach(top_ + row);
  return cells_[static_cast<std::size_t>(top_ + row) * width_ + col];
}

void Canvas::draw(std::string_view bytes) {
  const std::size_t end = bytes.find('\x1A');
  if (end != std::string_view::npos) bytes = bytes.substr(0, end);
  ansi::Parser parser;
  Executor out(*this);
  parser.feed(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), out);
}

void Canvas::put(uint8_t ch) {
  if (top_ + row_ >= kMaxCanvasRows) return;
  cell(row_, col_) = screen::Cell{ch, attr_};
  if (col_ + 1 < width_) {
    ++col_;
  } else if (wrap_) {
    col_ = 0;
    line_feed();
  }
}

void Canvas::line_feed() {
  if (row_ + 1 < screen::kRows) {
    ++row_;
  } else {
    // The row scrolled in is blank in the current attribute, as on the screen.
    ++top_;
    if (top_ + row_ < kMaxCanvasRows) {
      for (int c = 0; c < width_; ++c) cell(row_, c) = screen::Cell{' ', attr_};
    }
  }
  if (top_ + row_ < kMaxCanvasRows) reach(top_ + row_);
}

void Canvas::move_to(int row, int col) {
  row_ = std::clamp(row, 0, screen::kRows - 1);
  col_ = std::clamp(col, 0, width_ - 1);
}

void Canvas::fill(int row, int from, int to) {
  if (row < 0 || row >= screen::kRows || top_ + row >= kMaxCanvasRows) return;
  for (int c = std::max(from, 0); c <= std::min(to, width_ - 1); ++c) cell(row, c) = screen::Cell{' ', attr_};
}

void Canvas::control(uint8_t ch) {
  switch (ch) {
    case 8: if (col_ > 0) --col_; break;
    case 9: {
      const int next = std::min(width_ - 1, (col_ / 8 + 1) * 8);
      while (col_ < next) put(' ');
      break;
    }
    case 10: col_ = 0; line_feed(); break;
    case 13: col_ = 0; break;
    default: break;  // BEL: nothing to see
  }
}

void Canvas::csi(char final, char private_marker, const int* params, int count) {
  const int n = std::max(1, param(params, count, 0, 1));
  if (private_marker != 0 || final == 'h' || final == 'l') {
    if ((final == 'h' || final == 'l') && param(params, count, 0, -1) == 7) wrap_ = final == 'h';
    return;
  }
  switch (final) {
    case 'H':  // CUP
    case 'f':  // HVP
      move_to(param(params, count, 0, 1) - 1, param(params, count, 1, 1) - 1);
      break;
    case 'A': move_to(row_ - n, col_); break;  // CUU
    case 'B': move_to(row_ + n, col_); break;  // CUD
    case 'C': move_to(row_, col_ + n); break;  // CUF
    case 'D': move_to(row_, col_ - n); break;  // CUB
    case 's': saved_row_ = row_; saved_col_ = col_; break;  // SCP
    case 'u': move_to(saved_row_, saved_col_); break;       // RCP
    case 'J': {  // ED
      const int mode = param(params, count, 0, 0);
      if (mode == 2) {
        for (int r = 0; r < screen::kRows; ++r) fill(r, 0, width_ - 1);
        move_to(0, 0);
      } else if (mode == 0) {
        fill(row_, col_, width_ - 1);
        for (int r = row_ + 1; r < screen::kRows; ++r) fill(r, 0, width_ - 1);
      } else if (mode == 1) {
        for (int r = 0; r < row_; ++r) fill(r, 0, width_ - 1);
        fill(row_, 0, col_);
      }
      break;
    }
    case 'K': {  // EL
      const int mode = param(params, count, 0, 0);
      if (mode == 0) fill(row_, col_, width_ - 1);
      else if (mode == 1) fill(row_, 0, col_);
      else if (mode == 2) fill(row_, 0, width_ - 1);
      break;
    }
    case 'm': attr_ = ansi::graphic_rendition(attr_, params, count); break;  // SGR
    default: break;
  }
}

}  // namespace packview
