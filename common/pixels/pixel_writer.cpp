// Frames. Sixel draws over what the terminal shows, so a changed rectangle
// is simply drawn again. Kitty keeps every image until it is deleted: the
// screen is one image with smaller ones over it for the rectangles that
// changed since, each deleting those it covers; a rectangle next to an
// earlier one takes it in when that costs at most a row more, so typing
// along a field keeps one image for the field. The kitty cursor is an
// image of its own over the screen's, so that its blinking redraws no cell.
#include "common/pixels/pixel_writer.h"

#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "common/pixels/kitty_image.h"
#include "common/pixels/png_image.h"
#include "common/pixels/screen_mode.h"
#include "common/pixels/sixel_image.h"
#include "common/terminal/terminal_geometry.h"

namespace pixel {
namespace {

// Image ids: the cursor's is fixed, the screen's count up from the next.
constexpr uint32_t kCursorId = 1;
constexpr uint32_t kFirstScreenId = 2;
constexpr uint32_t kLastScreenId = 0x7FFFFFF0;
// Rectangles of one frame are joined when that sends at most this many
// cells more than sending them apart.
constexpr int kJoinSlackCells = 16;
// A kitty rectangle takes in an earlier one next to it when that sends at
// most a row of cells more.
constexpr int kAbsorbSlackCells = screen::kCols;

long long monotonic_ms() {
  struct timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return static_cast<long long>(t.tv_sec) * 1000 + t.tv_nsec / 1000000;
}

int area(const vga::CellRect& r) { return r.rows * r.cols; }

vga::CellRect bounds(const vga::CellRect& a, const vga::CellRect& b) {
  const int top = std::min(a.top, b.top), left = std::min(a.left, b.left);
  const int bottom = std::max(a.top + a.rows, b.top + b.rows), right = std::max(a.left + a.cols, b.left + b.cols);
  return {top, left, bottom - top, right - left};
}

bool touches(const vga::CellRect& a, const vga::CellRect& b) {
  return a.top <= b.top + b.rows && b.top <= a.top + a.rows && a.left <= b.left + b.cols && b.left <= a.left + a.cols;
}

bool inside(const Patch& p, const vga::CellRect& r) {
  return p.top >= r.top && p.left >= r.left && p.top + p.rows <= r.top + r.rows && p.left + p.cols <= r.left + r.cols;
}

vga::CellRect rect_of(const Patch& p) { return {p.top, p.left, p.rows, p.cols}; }

}  // namespace

Writer::Writer(segment::Segment* seg, terminal::Writer& out, const vga::Font& font)
    : seg_(seg), st_(seg->pixel), out_(out), font_(font) {}

void Writer::mark(int row, int col, int count) {
  if (row < 0 || row >= screen::kRows) return;
  for (int c = std::max(col, 0); c < col + count && c < screen::kCols; ++c) dirty_[row][c] = true;
  any_dirty_ = true;
}

void Writer::mark_all() {
  for (auto& row : dirty_)
    for (bool& d : row) d = true;
  any_dirty_ = true;
}

void Writer::cleared() {
  // What a picture declared lasts until the screen is cleared.
  if (seg_->picture_holder != getpid()) {
    if (seg_->ice_colours) seg_->ice_colours = 0;
    st_.nine_dots = 0;
  }
  mark_all();
}

void Writer::start() {
  out_.emit("\x1b[?25l");
  st_.whole_pending = 1;
  st_.cursor_drawn = 0;
  st_.patch_count = 0;
  st_.next_id = kFirstScreenId;
}

void Writer::finish() {
  if (st_.mode == kKitty) {
    bytes_.clear();
    for (int i = 0; i < st_.patch_count; ++i) vga::kitty_delete_image(st_.patches[i].id, &bytes_);
    vga::kitty_delete_image(kCursorId, &bytes_);
    if (st_.overdrawn) vga::kitty_delete_layer(0, &bytes_);
    emit(bytes_);
    st_.patch_count = 0;
  }
  st_.cursor_drawn = 0;
}

void Writer::repaint() {
  st_.whole_pending = 1;
  frame();
  out_.flush();
}

void Writer::raw(std::string_view bytes) {
  frame();
  out_.raw(bytes);
  st_.overdrawn = 1;
}

void Writer::set_cursor_visible(bool visible) { st_.cursor_hidden = visible ? 0 : 1; }

bool Writer::any_blinking() const {
  if (seg_->ice_colours) return false;
  for (const auto& row : seg_->model.cells)
    for (const screen::Cell& c : row)
      if (c.attr & 0x80) return true;
  return false;
}

int Writer::ms_to_blink() const { return ms_to_blink_at(monotonic_ms()); }

int Writer::ms_to_blink_at(long long now) const {
  if (st_.mode == kText || st_.overdrawn) return -1;
  long long next = -1;
  if (!st_.cursor_hidden) next = (now / kCursorPhaseMs + 1) * kCursorPhaseMs;
  if (any_blinking()) {
    const long long b = (now / kBlinkPhaseMs + 1) * kBlinkPhaseMs;
    if (next < 0 || b < next) next = b;
  }
  return next < 0 ? -1 : static_cast<int>(next - now);
}

vga::RasterStyle Writer::style(bool with_cursor) const {
  vga::RasterStyle s;
  s.cell_width = st_.nine_dots ? 9 : 8;
  s.ice = seg_->ice_colours != 0;
  s.blink_visible = st_.blink_drawn != 0;
  if (with_cursor && st_.cursor_drawn) {
    s.cursor_row = st_.cursor_row;
    s.cursor_col = st_.cursor_col;
  }
  return s;
}

void Writer::emit(const std::string& bytes) {
  bytes_sent_ += bytes.size();
  out_.emit(bytes);
}

void Writer::move_to(int row, int col) {
  char b[24];
  // The console may sit in the middle of a larger terminal.
  const terminal::Geometry& where = terminal::geometry();
  int n = std::snprintf(b, sizeof b, "\x1b[%d;%dH", row + 1 + where.top, col + 1 + where.left);
  bytes_.append(b, static_cast<std::size_t>(n));
}

void Writer::render(const vga::CellRect& rect, bool with_cursor) {
  vga::rasterise(seg_->model, font_, style(with_cursor), rect, &cells_);
}

void Writer::frame() { frame_at(monotonic_ms()); }

void Writer::frame_at(long long now) {
  if (st_.mode == kText) return;
  // A picture stays as it is until the program changes a cell.
  if (st_.overdrawn && !any_dirty_ && !st_.whole_pending) return;
  const bool kitty = st_.mode == kKitty;
  const bool blink_shown = now / kBlinkPhaseMs % 2 == 0;
  if (blink_shown != (st_.blink_drawn != 0)) {
    st_.blink_drawn = blink_shown;
    if (!seg_->ice_colours)
      for (int r = 0; r < screen::kRows; ++r)
        for (int c = 0; c < screen::kCols; ++c)
          if (seg_->model.cells[r][c].attr & 0x80) mark(r, c, 1);
  }
  const bool cursor_wanted = !st_.cursor_hidden && now / kCursorPhaseMs % 2 == 0;
  const int row = seg_->model.row, col = seg_->model.col;
  const bool cursor_moved = st_.cursor_drawn != cursor_wanted ||
                            (cursor_wanted && (st_.cursor_row != row || st_.cursor_col != col));
  if (cursor_moved) {
    if (!kitty && st_.cursor_drawn) mark(st_.cursor_row, st_.cursor_col, 1);
    st_.cursor_drawn = cursor_wanted;
    st_.cursor_row = static_cast<int16_t>(row);
    st_.cursor_col = static_cast<int16_t>(col);
    if (!kitty && cursor_wanted) mark(row, col, 1);
  }
  // The kitty cursor takes the colour of the cell under it: drawn again
  // when that cell changes.
  const bool kitty_cursor = kitty && (cursor_moved || (cursor_wanted && dirty_[row][col]));
  bytes_.clear();
  // After a picture, the first change brings the whole screen back.
  if (st_.whole_pending || st_.overdrawn || st_.nine_dots != st_.drawn_nine_dots) {
    send_whole();
  } else if (any_dirty_) {
    // Rows of changed cells, joined top to bottom while joining is cheap.
    vga::CellRect rects[screen::kRows];
    int count = 0;
    for (int r = 0; r < screen::kRows; ++r) {
      int first = -1, last = -1;
      for (int c = 0; c < screen::kCols; ++c)
        if (dirty_[r][c]) { if (first < 0) first = c; last = c; }
      if (first < 0) continue;
      vga::CellRect line{r, first, 1, last - first + 1};
      if (count > 0) {
        vga::CellRect joined = bounds(rects[count - 1], line);
        if (area(joined) <= area(rects[count - 1]) + area(line) + kJoinSlackCells) { rects[count - 1] = joined; continue; }
      }
      rects[count++] = line;
    }
    if (kitty && st_.patch_count + count > kMaxPatches) {
      send_whole();
    } else {
      for (int i = 0; i < count; ++i) send_rect(rects[i]);
    }
  }
  if (kitty_cursor) send_kitty_cursor(cursor_wanted);
  for (auto& r : dirty_) std::fill(std::begin(r), std::end(r), false);
  any_dirty_ = false;
  if (!bytes_.empty()) emit(bytes_);
}

void Writer::send_sixel(const vga::CellRect& rect) {
  render(rect, true);
  vga::scale_cells(cells_, st_.nine_dots ? 9 : 8, font_.height, st_.cell_width, st_.cell_height, &scaled_);
  move_to(rect.top, rect.left);
  vga::encode_sixel(scaled_, &bytes_);
}

void Writer::send_whole() {
  const vga::CellRect all{0, 0, screen::kRows, screen::kCols};
  // Nothing scrolls in the pixel screen: the scroll region is the whole
  // terminal, so no image reaches the end of one.
  bytes_.append("\x1b[r");
  if (st_.mode == kSixel) {
    send_sixel(all);
  } else {
    render(all, false);
    move_to(0, 0);
    encoded_.clear();
    vga::encode_png(cells_, vga::PngEffort::Fast, &encoded_);
    if (st_.next_id < kFirstScreenId || st_.next_id > kLastScreenId) st_.next_id = kFirstScreenId;
    const uint32_t id = st_.next_id++;
    // The new image goes over the old ones before they are deleted, so the
    // terminal never shows the screen empty.
    vga::kitty_place_png(encoded_, id, screen::kCols, screen::kRows, vga::kScreenLayer, &bytes_);
    for (int i = 0; i < st_.patch_count; ++i) vga::kitty_delete_image(st_.patches[i].id, &bytes_);
    if (st_.overdrawn) vga::kitty_delete_layer(0, &bytes_);
    st_.patches[0] = {id, 0, 0, screen::kRows, screen::kCols};
    st_.patch_count = 1;
  }
  st_.whole_pending = 0;
  st_.overdrawn = 0;
  st_.drawn_nine_dots = st_.nine_dots;
}

void Writer::send_rect(vga::CellRect rect) {
  if (st_.mode == kSixel) {
    send_sixel(rect);
    return;
  }
  // Earlier rectangles next to this one are taken in while that is cheap.
  for (bool grew = true; grew;) {
    grew = false;
    for (int i = 0; i < st_.patch_count; ++i) {
      const vga::CellRect p = rect_of(st_.patches[i]);
      if (inside(st_.patches[i], rect) || !touches(p, rect)) continue;
      const vga::CellRect joined = bounds(p, rect);
      if (area(joined) - area(rect) <= kAbsorbSlackCells && area(joined) < screen::kRows * screen::kCols) {
        rect = joined;
        grew = true;
      }
    }
  }
  render(rect, false);
  move_to(rect.top, rect.left);
  encoded_.clear();
  vga::encode_png(cells_, vga::PngEffort::Fast, &encoded_);
  if (st_.next_id < kFirstScreenId || st_.next_id > kLastScreenId) st_.next_id = kFirstScreenId;
  const uint32_t id = st_.next_id++;
  vga::kitty_place_png(encoded_, id, rect.cols, rect.rows, vga::kScreenLayer, &bytes_);
  int kept = 0;
  for (int i = 0; i < st_.patch_count; ++i) {
    if (inside(st_.patches[i], rect)) vga::kitty_delete_image(st_.patches[i].id, &bytes_);
    else st_.patches[kept++] = st_.patches[i];
  }
  st_.patches[kept++] = {id, static_cast<uint8_t>(rect.top), static_cast<uint8_t>(rect.left),
                         static_cast<uint8_t>(rect.rows), static_cast<uint8_t>(rect.cols)};
  st_.patch_count = static_cast<uint16_t>(kept);
}

void Writer::send_kitty_cursor(bool shown) {
  vga::kitty_delete_image(kCursorId, &bytes_);
  if (!shown) return;
  const screen::Cell& cell = seg_->model.cells[st_.cursor_row][st_.cursor_col];
  const uint8_t fg = cell.attr & 0x0F, clear = fg ^ 1;
  const int cw = st_.nine_dots ? 9 : 8, ch = font_.height;
  cells_.width = cw;
  cells_.height = ch;
  cells_.pixels.assign(static_cast<std::size_t>(cw) * ch, clear);
  for (int y = ch * 13 / 16; y <= ch * 14 / 16; ++y)
    std::fill_n(&cells_.pixels[static_cast<std::size_t>(y) * cw], cw, fg);
  encoded_.clear();
  vga::encode_png(cells_, vga::PngEffort::Fast, &encoded_, clear);
  move_to(st_.cursor_row, st_.cursor_col);
  vga::kitty_place_png(encoded_, kCursorId, 1, 1, vga::kCursorLayer, &bytes_);
}

void choose_mode(segment::Segment* seg, int out_fd) {
  State& st = seg->pixel;
  int w = 0, h = 0;
  window_cell_size(out_fd, &w, &h);
  const char* tmux = std::getenv("TMUX");
  const char* setting = std::getenv("PACK_SCREEN");
  ScreenChoice c = choose_screen(seg->caps, setting, w, h, tmux && *tmux);
  // A sixel image moves the cursor below itself, and the terminal scrolls
  // when that is past its last row: the console's last row must not be the
  // terminal's (it is not in a taller terminal, where it sits centred).
  const terminal::Geometry& where = terminal::geometry();
  if (c.mode == kSixel && where.rows > 0 && where.top + screen::kRows >= where.rows) {
    c.mode = kText;
    c.reason = "sixel, but the terminal has no row below the console's 25 (a sixel image there scrolls it)";
  }
  // Output that is no terminal gets pixels only when they were asked for.
  if (c.mode != kText && !seg->terminal && !(setting && *setting)) {
    c.mode = kText;
    c.reason = "the output is not a terminal";
  }
  std::string error;
  if (c.mode != kText && !vga::console_font(&error)) {
    std::snprintf(st.reason, sizeof st.reason, "text: the VGA font cannot be read (%s)", error.c_str());
    st.mode = kText;
    return;
  }
  st.mode = c.mode;
  st.cell_width = static_cast<uint16_t>(c.cell_width);
  st.cell_height = static_cast<uint16_t>(c.cell_height);
  std::snprintf(st.reason, sizeof st.reason, "%s", c.reason);
}

}  // namespace pixel
