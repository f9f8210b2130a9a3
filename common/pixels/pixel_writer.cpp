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
#include "common/terminal/terminal_setup.h"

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
  // Sixel display mode is on only while the screen's own images are sent;
  // a way out in between turns it off.
  if (st_.mode == kSixel) terminal::add_undo("\x1b[?80l");
  st_.drawn_left = st_.drawn_top = st_.drawn_width = st_.drawn_height = 0;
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

Place Writer::place_now() const {
  terminal::Geometry g = terminal::geometry();
  g.cell_width = st_.cell_width;
  g.cell_height = st_.cell_height;
  if (st_.mode != kSixel) return place_screen(g, st_.nine_dots ? 9 : 8, font_.height);
  // Sixel images come from the corner, and reach only so far down.
  const int rows = g.rows > 0 ? g.rows : screen::kRows;
  const int reach = sixel_reach(rows * g.cell_height, g.cell_height);
  const int max_width = seg_->caps.sixel_max_width, max_height = seg_->caps.sixel_max_height;
  return place_screen(g, st_.nine_dots ? 9 : 8, font_.height, max_width > 0 ? max_width : 1 << 15,
                      max_height > 0 && max_height < reach ? max_height : reach);
}

void Writer::window_span(const vga::CellRect& rect, int* x0, int* y0, int* x1, int* y1) const {
  const int cw = st_.nine_dots ? 9 : 8, ch = font_.height;
  *x0 = scaling_.first_x(rect.left * cw);
  *x1 = scaling_.first_x((rect.left + rect.cols) * cw);
  *y0 = scaling_.first_y(rect.top * ch);
  *y1 = scaling_.first_y((rect.top + rect.rows) * ch);
}

// cells_ holds `rect` in the screen's own pixels.
void Writer::scale_into(const vga::CellRect& rect, vga::IndexedImage* out, int x, int y) {
  const int cw = st_.nine_dots ? 9 : 8, ch = font_.height;
  int x0, y0, x1, y1;
  window_span(rect, &x0, &y0, &x1, &y1);
  for (int ty = y0; ty < y1; ++ty) {
    const uint8_t* src = &cells_.pixels[static_cast<std::size_t>(scaling_.source_y(ty) - rect.top * ch) * cells_.width];
    uint8_t* dst = &out->pixels[static_cast<std::size_t>(ty - y0 + y) * out->width + x];
    for (int tx = x0; tx < x1; ++tx) dst[tx - x0] = src[scaling_.source_x(tx) - rect.left * cw];
  }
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
  bool kitty_cursor = kitty && (cursor_moved || (cursor_wanted && dirty_[row][col]));
  bytes_.clear();
  // The window (or the letter spacing) changed: the screen goes to its new place.
  bool moved = false;
  if (scaled()) {
    const Place place = place_now();
    scaling_.set(place);
    moved = place.left != st_.drawn_left || place.top != st_.drawn_top || place.width != st_.drawn_width ||
            place.height != st_.drawn_height;
    if (moved && kitty) kitty_cursor = true;
    // Pictures go in the terminal's cells within the screen, at most the
    // console's 80x25, centred there.
    const int cw = st_.cell_width, ch = st_.cell_height;
    const int top = (place.top + ch - 1) / ch, left = (place.left + cw - 1) / cw;
    const int rows = std::max(1, std::min((place.top + place.height) / ch - top, static_cast<int>(screen::kRows)));
    const int cols = std::max(1, std::min((place.left + place.width) / cw - left, static_cast<int>(screen::kCols)));
    const int inner_rows = (place.top + place.height) / ch - top, inner_cols = (place.left + place.width) / cw - left;
    terminal::set_console_cells(top + std::max(0, (inner_rows - rows) / 2), left + std::max(0, (inner_cols - cols) / 2),
                                rows, cols);
  }
  // After a picture, the first change brings the whole screen back.
  if (st_.whole_pending || st_.overdrawn || st_.nine_dots != st_.drawn_nine_dots || moved) {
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
    } else if (kitty) {
      for (int i = 0; i < count; ++i) send_rect(rects[i]);
    } else {
      send_sixel(rects, count);
    }
  }
  if (kitty_cursor) send_kitty_cursor(cursor_wanted);
  for (auto& r : dirty_) std::fill(std::begin(r), std::end(r), false);
  any_dirty_ = false;
  if (!bytes_.empty()) emit(bytes_);
}

// One image a frame, from the window's top-left corner in sixel display
// mode (which never scrolls, whatever row the image reaches): the changed
// cells scaled to the window, everything else left unset, so it is kept.
void Writer::send_sixel(const vga::CellRect* rects, int count) {
  int bx0 = 1 << 30, by0 = 1 << 30, bx1 = 0, by1 = 0;
  for (int i = 0; i < count; ++i) {
    int x0, y0, x1, y1;
    window_span(rects[i], &x0, &y0, &x1, &y1);
    bx0 = std::min(bx0, x0);
    by0 = std::min(by0, y0);
    bx1 = std::max(bx1, x1);
    by1 = std::max(by1, y1);
  }
  if (bx1 <= bx0 || by1 <= by0) return;
  scaled_.width = bx1 - bx0;
  scaled_.height = by1 - by0;
  scaled_.pixels.assign(static_cast<std::size_t>(scaled_.width) * scaled_.height, vga::kUnsetPixel);
  for (int i = 0; i < count; ++i) {
    int x0, y0, x1, y1;
    window_span(rects[i], &x0, &y0, &x1, &y1);
    render(rects[i], true);
    scale_into(rects[i], &scaled_, x0 - bx0, y0 - by0);
  }
  const Place& place = scaling_.place();
  // The cursor in the corner too: a terminal without sixel display mode
  // draws the image from there, in the same place.
  bytes_.append("\x1b[H\x1b[?80h");
  vga::encode_sixel_at(scaled_, place.left + bx0, place.top + by0, &bytes_);
  bytes_.append("\x1b[?80l");
}

// A kitty image of `rect` (rendered into cells_): over its cells, which the
// terminal scales it to, or where the cells were not measured in pixels,
// scaled here and placed to the pixel.
void Writer::place_kitty(const vga::CellRect& rect, uint32_t id, int layer) {
  encoded_.clear();
  if (!scaled()) {
    vga::encode_png(cells_, vga::PngEffort::Fast, &encoded_);
    move_to(rect.top, rect.left);
    vga::kitty_place_png(encoded_, id, rect.cols, rect.rows, layer, &bytes_);
    return;
  }
  int x0, y0, x1, y1;
  window_span(rect, &x0, &y0, &x1, &y1);
  if (x1 <= x0 || y1 <= y0) return;
  scaled_.width = x1 - x0;
  scaled_.height = y1 - y0;
  scaled_.pixels.resize(static_cast<std::size_t>(scaled_.width) * scaled_.height);
  scale_into(rect, &scaled_, 0, 0);
  vga::encode_png(scaled_, vga::PngEffort::Fast, &encoded_);
  const Place& place = scaling_.place();
  const int ax = place.left + x0, ay = place.top + y0;
  char b[24];
  int n = std::snprintf(b, sizeof b, "\x1b[%d;%dH", ay / st_.cell_height + 1, ax / st_.cell_width + 1);
  bytes_.append(b, static_cast<std::size_t>(n));
  vga::kitty_place_png_at(encoded_, id, ax % st_.cell_width, ay % st_.cell_height, layer, &bytes_);
}

void Writer::send_whole() {
  const vga::CellRect all{0, 0, screen::kRows, screen::kCols};
  // Nothing scrolls in the pixel screen: the scroll region is the whole
  // terminal, so no image reaches the end of one.
  bytes_.append("\x1b[r");
  const Place& place = scaling_.place();
  const bool moved = place.left != st_.drawn_left || place.top != st_.drawn_top || place.width != st_.drawn_width ||
                     place.height != st_.drawn_height;
  if (st_.mode == kSixel) {
    // Sixel images stay until something is drawn over them: a screen that
    // moved, or a picture that may reach past the screen, is wiped first.
    if (moved || st_.overdrawn) bytes_.append("\x1b[0m\x1b[H\x1b[2J");
    send_sixel(&all, 1);
  } else {
    render(all, false);
    if (st_.next_id < kFirstScreenId || st_.next_id > kLastScreenId) st_.next_id = kFirstScreenId;
    const uint32_t id = st_.next_id++;
    // The new image goes over the old ones before they are deleted, so the
    // terminal never shows the screen empty.
    place_kitty(all, id, vga::kScreenLayer);
    for (int i = 0; i < st_.patch_count; ++i) vga::kitty_delete_image(st_.patches[i].id, &bytes_);
    if (st_.overdrawn) vga::kitty_delete_layer(0, &bytes_);
    st_.patches[0] = {id, 0, 0, screen::kRows, screen::kCols};
    st_.patch_count = 1;
  }
  if (scaled()) {
    st_.drawn_left = static_cast<int16_t>(place.left);
    st_.drawn_top = static_cast<int16_t>(place.top);
    st_.drawn_width = static_cast<int16_t>(place.width);
    st_.drawn_height = static_cast<int16_t>(place.height);
  }
  st_.whole_pending = 0;
  st_.overdrawn = 0;
  st_.drawn_nine_dots = st_.nine_dots;
}

void Writer::send_rect(vga::CellRect rect) {
  // Earlier rectangles next to this one are taken in while that is cheap.
  for (bool grew = !streaming_; grew;) {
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
  if (st_.next_id < kFirstScreenId || st_.next_id > kLastScreenId) st_.next_id = kFirstScreenId;
  const uint32_t id = st_.next_id++;
  place_kitty(rect, id, vga::kScreenLayer);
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
  const vga::CellRect where{st_.cursor_row, st_.cursor_col, 1, 1};
  if (!scaled()) {
    vga::encode_png(cells_, vga::PngEffort::Fast, &encoded_, clear);
    move_to(st_.cursor_row, st_.cursor_col);
    vga::kitty_place_png(encoded_, kCursorId, 1, 1, vga::kCursorLayer, &bytes_);
    return;
  }
  int x0, y0, x1, y1;
  window_span(where, &x0, &y0, &x1, &y1);
  if (x1 <= x0 || y1 <= y0) return;
  scaled_.width = x1 - x0;
  scaled_.height = y1 - y0;
  scaled_.pixels.resize(static_cast<std::size_t>(scaled_.width) * scaled_.height);
  for (int ty = y0; ty < y1; ++ty) {
    const int sy = scaling_.source_y(ty) - where.top * ch;
    std::fill_n(&scaled_.pixels[static_cast<std::size_t>(ty - y0) * scaled_.width], scaled_.width,
                cells_.pixels[static_cast<std::size_t>(sy) * cw]);
  }
  vga::encode_png(scaled_, vga::PngEffort::Fast, &encoded_, clear);
  const Place& place = scaling_.place();
  const int ax = place.left + x0, ay = place.top + y0;
  char b[24];
  int n = std::snprintf(b, sizeof b, "\x1b[%d;%dH", ay / st_.cell_height + 1, ax / st_.cell_width + 1);
  bytes_.append(b, static_cast<std::size_t>(n));
  vga::kitty_place_png_at(encoded_, kCursorId, ax % st_.cell_width, ay % st_.cell_height, vga::kCursorLayer, &bytes_);
}

void choose_mode(segment::Segment* seg, int out_fd) {
  State& st = seg->pixel;
  int w = 0, h = 0;
  window_cell_size(out_fd, &w, &h);
  const char* tmux = std::getenv("TMUX");
  const char* setting = std::getenv("PACK_SCREEN");
  ScreenChoice c = choose_screen(seg->caps, setting, w, h, tmux && *tmux);
  // Output that is no terminal gets pixels only when they were asked for.
  if (c.mode != kText && !seg->terminal && !(setting && *setting)) {
    c.mode = kText;
    c.reason = "the output is not a terminal";
  }
  // A window with too few pixels for the screen (a small font) may still
  // have the cells for text.
  const terminal::Geometry& where = terminal::geometry();
  if (c.mode != kText && c.cell_width > 0 && where.cols > 0 &&
      (where.cols * c.cell_width < terminal::kPixelScreenWidth ||
       where.rows * c.cell_height < terminal::kPixelScreenHeight) &&
      !terminal::geometry_for(where.cols, where.rows, terminal::Align::Centre).too_small) {
    c.mode = kText;
    c.reason = "the window has fewer than 640x400 pixels, and the cells for text";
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
