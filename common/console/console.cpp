// The console of this process: the segment, the screen operations on its
// model, the ANSI.SYS stream and the terminal writer, joined; the keyboard
// side is console_input.cpp, the ways out console_exit.cpp.
#include "common/console/console.h"

#include <poll.h>
#include <signal.h>
#include <time.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "common/screen/ansi_parser.h"
#include "common/screen/ansi_screen.h"
#include "common/console/baud_rate.h"
#include "common/console/console_state.h"
#include "common/screen/cp437.h"
#include "common/terminal/keyboard.h"
#include "common/pixels/pixel_writer.h"
#include "common/segment/segment.h"
#include "common/terminal/session_record.h"
#include "common/terminal/terminal_setup.h"
#include "common/terminal/terminal_writer.h"
#include "common/terminal/terminal_geometry.h"
#include "common/terminal/terminal_output.h"
#include "common/terminal/terminal_palette.h"
#include "common/terminal/terminal_query.h"

extern char** environ;

namespace console {

namespace detail {

State g;
volatile sig_atomic_t g_resized = 0;

}  // namespace detail

using namespace detail;

namespace {

// Storage for the objects, so that nothing is allocated.
alignas(terminal::Writer) unsigned char g_writer_store[sizeof(terminal::Writer)];
alignas(screen::Screen) unsigned char g_screen_store[sizeof(screen::Screen)];
alignas(ansi::ScreenExecutor) unsigned char g_executor_store[sizeof(ansi::ScreenExecutor)];
alignas(pixel::Writer) unsigned char g_pixels_store[sizeof(pixel::Writer)];

void on_resize(int) { g_resized = 1; }

void repaint_screen() {
  if (g.pixels) g.pixels->repaint();
  else g.writer->repaint();
  g.writer->flush();
}

// The whole screen again from the segment, and then the program's own
// part (a picture) through its listener.
void repaint_for_new_size() {
  const bool picture_was_shown = g.seg->overdrawn || g.seg->pixel.overdrawn;
  repaint_screen();
  if (g.repaint_listener) g.repaint_listener(picture_was_shown);
}

// While the terminal is too small the program waits here: the notice
// shows, keys stay queued (nothing reads them), and when the terminal has
// room the screen comes back whole.
void wait_for_room() {
  if (!terminal::geometry().too_small || g.waiting_for_room) return;
  g.waiting_for_room = true;
  g.writer->flush();  // dropped: the segment has it
  int shown_cols = -1, shown_rows = -1;
  while (terminal::geometry().too_small) {
    const terminal::Geometry& now = terminal::geometry();
    if (now.cols != shown_cols || now.rows != shown_rows) {
      char notice[512];
      std::size_t n = terminal::too_small_notice(now, notice, sizeof notice);
      terminal::write_all(1, notice, n);
      shown_cols = now.cols;
      shown_rows = now.rows;
    }
    g_resized = 0;
    // A resize interrupts the pause; the size is looked at again anyway.
    poll(nullptr, 0, 250);
    terminal::measure_geometry(1);
  }
  g.waiting_for_room = false;
  repaint_for_new_size();
}

}  // namespace

namespace detail {

// The screen reaches the terminal as text or as pixels.
void show_cursor_and_flush() {
  if (g.pixels) g.pixels->frame();
  else g.writer->sync_cursor();
  g.writer->flush();
}

void handle_resize() {
  if (g.waiting_for_room) return;
  if (g_resized) {
    g_resized = 0;
    terminal::measure_geometry(1);
    if (!terminal::geometry().too_small) {
      repaint_for_new_size();
      return;
    }
  }
  wait_for_room();
}

}  // namespace detail

void open() {
  if (g.seg) {
    // Another program may have written anything into the segment since.
    segment::keep_cursor_and_queue_in_bounds(g.seg);
    return;
  }
  bool created = false;
  g.seg = segment::get(&created);
  if (created) record::start_if_asked();
  g.owner = created;
  g.writer = new (g_writer_store) terminal::Writer(g.seg, 1);
  g.screen = new (g_screen_store) screen::Screen(g.seg->model, g.writer);
  g.executor = new (g_executor_store) ansi::ScreenExecutor(*g.screen);
  clock_gettime(CLOCK_MONOTONIC_COARSE, &g.last_input_check);
  signal(SIGWINCH, on_resize);
  if (created) {
    // Said once, by the program that sets the terminal up, before it does:
    // it stays readable on the normal screen.
    std::string baud_note = baud_rate::note(std::getenv("PACK_BAUD"));
    if (!baud_note.empty()) {
      baud_note += "\r\n";
      terminal::write_all(2, baud_note.data(), baud_note.size());
    }
    g.seg->terminal = isatty(1) ? 1 : 0;
    terminal::setup(0, 1, &g.seg->saved);
    signal(SIGPIPE, SIG_IGN);
  } else {
    terminal::measure_geometry(1);
  }
  install_ways_out();
  if (created) {
    // Asked once per run, with every way out already in place: the
    // answers stay in the segment for the programs started later.
    terminal::Caps& caps = g.seg->caps;
    terminal::detect(0, 1, g.decoder, push_key, caps, environ);
    g.seg->truecolour = caps.colours == terminal::kColours24bit;
    if (caps.colours == terminal::kColoursPalette) terminal::set_vga_palette(1, caps);
    pixel::choose_mode(g.seg, 1);
  }
  if (g.seg->pixel.mode != pixel::kText) {
    if (const vga::Font* font = vga::console_font()) {
      g.pixels = new (g_pixels_store) pixel::Writer(g.seg, *g.writer, *font);
      g.screen->set_sink(g.pixels);
      // Scaled to the window, the screen needs its pixels, not 80x25 cells.
      terminal::set_pixel_cells(g.seg->pixel.cell_width, g.seg->pixel.cell_height);
      terminal::measure_geometry(1);
      if (created) g.pixels->start();
    } else {
      g.seg->pixel.mode = pixel::kText;  // the font went away after the owner read it
      g.writer->repaint();
    }
  } else if (created) {
    g.writer->blank();
  }
  // A program started while the terminal is too small waits before it
  // draws anything.
  wait_for_room();
}

const terminal::Caps& caps() { open(); return g.seg->caps; }
const pixel::State& pixel_screen() { open(); return g.seg->pixel; }

bool is_owner() { open(); return g.owner; }

void write(std::string_view bytes) {
  open();
  g.parser.feed(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), *g.executor);
  check_input_while_writing();
}

void write_glyphs(std::string_view bytes) {
  open();
  g.screen->put_cells(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
  check_input_while_writing();
}

void teletype_glyphs(std::string_view bytes) {
  open();
  g.screen->put_run(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
  check_input_while_writing();
}

void goto_xy(int col, int row) { open(); g.screen->move_to(row, col); }
int cursor_col() { open(); return g.seg->model.col; }
int cursor_row() { open(); return g.seg->model.row; }
void set_attr(uint8_t a) { open(); g.seg->model.attr = a; }
uint8_t attr() { open(); return g.seg->model.attr; }
void set_foreground(int colour) {
  open();
  g.seg->model.attr = static_cast<uint8_t>((g.seg->model.attr & 0xF0) | (colour & 0x0F));
}
void set_background(int colour) {
  open();
  g.seg->model.attr = static_cast<uint8_t>((g.seg->model.attr & 0x8F) | ((colour & 7) << 4));
}
void clear() { open(); g.screen->clear(); check_input_while_writing(); }
void fill(int top, int left, int bottom, int right, Cell c) { open(); g.screen->fill(top, left, bottom, right, c); }
Cell cell(int row, int col) {
  open();
  if (row < 0 || row >= kRows || col < 0 || col >= kCols) return Cell{};
  return g.seg->model.cells[row][col];
}
void set_ice_colours(bool on) {
  open();
  if (g.seg->ice_colours == on) return;
  g.seg->ice_colours = on;
  g.writer->forget_state();
  if (g.pixels) g.pixels->repaint_later();
  else repaint_screen();
}

void hold_picture_look(bool on) {
  open();
  g.seg->picture_holder = on ? getpid() : 0;
}

void set_letter_spacing(int dots) {
  open();
  const uint8_t nine = dots == 9;
  if (g.seg->pixel.nine_dots == nine) return;
  g.seg->pixel.nine_dots = nine;
  if (g.pixels) g.pixels->repaint_later();
}

void set_cursor_visible(bool visible) {
  open();
  if (g.pixels) g.pixels->set_cursor_visible(visible);
  else g.writer->emit(visible ? "\x1b[?25h" : "\x1b[?25l");
}

void save_region(int top, int left, int bottom, int right, Cell* out) {
  open();
  for (int r = top; r <= bottom; ++r)
    for (int c = left; c <= right; ++c) *out++ = cell(r, c);
}

void restore_region(int top, int left, int bottom, int right, const Cell* in) {
  open();
  for (int r = top; r <= bottom; ++r)
    for (int c = left; c <= right; ++c) g.screen->set_cell(r, c, *in++);
}

void flush() {
  open();
  handle_resize();
  settle_decoder();  // before a child starts, every key read is in the queue
  show_cursor_and_flush();
}

void flush_stream_frame() {
  open();
  if (g.pixels) g.pixels->set_streaming(true);
  flush();
  if (g.pixels) g.pixels->set_streaming(false);
}

int64_t stream_flush_interval_ns() {
  open();
  return g.pixels ? pixel::kStreamFrameNs : 0;
}

void raw_output(std::string_view bytes) {
  open();
  handle_resize();
  if (g.pixels) g.pixels->raw(bytes);
  else g.writer->raw(bytes);
}

void mark_overdrawn(int, int, int, int) { open(); g.seg->overdrawn = 1; }

void repaint() { open(); repaint_screen(); }

void show_as_text() {
  open();
  if (!g.pixels) return;
  g.pixels->finish();
  g.seg->pixel.whole_pending = 1;  // for the program that draws pixels next
  g.pixels = nullptr;
  g.screen->set_sink(g.writer);
  terminal::set_pixel_cells(0, 0);
  terminal::measure_geometry(1);
  if (!g.seg->pixel.cursor_hidden) g.writer->emit("\x1b[?25h");
  g.writer->repaint();
  g.writer->flush();
}

void set_repaint_listener(RepaintListener listener) { open(); g.repaint_listener = listener; }

}  // namespace console
