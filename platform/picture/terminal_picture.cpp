// The chafa side of picture output. One canvas is kept for the rectangle
// last drawn, so the frames of an animation reuse it.
#include "terminal_picture.h"

#include <chafa.h>
#include <fcntl.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include "common/screen/screen.h"
#include "common/terminal/terminal_geometry.h"

namespace picture {
namespace {

// The sequences chafa prints with are fixed per mode, taken from a terminal
// known to have them, so the bytes do not depend on who runs the program.
ChafaTermInfo* reference_terminal(GraphicsMode mode) {
  const char* symbols_env[] = {"TERM=xterm-256color", "COLORTERM=truecolor", nullptr};
  const char* sixel_env[] = {"TERM=mlterm", nullptr};
  const char* kitty_env[] = {"TERM=xterm-kitty", nullptr};
  const char** env = mode == GraphicsMode::Sixel  ? sixel_env
                     : mode == GraphicsMode::Kitty ? kitty_env
                                                   : symbols_env;
  return chafa_term_db_detect(chafa_term_db_get_default(), const_cast<char**>(env));
}

void terminal_cell_size(int& w, int& h) {
  struct winsize ws {};
  bool known = ioctl(STDOUT_FILENO, TIOCGWINSZ, &ws) == 0 && ws.ws_xpixel && ws.ws_col;
  if (!known) {
    int fd = open("/dev/tty", O_RDONLY | O_NOCTTY | O_CLOEXEC);
    if (fd >= 0) {
      known = ioctl(fd, TIOCGWINSZ, &ws) == 0 && ws.ws_xpixel && ws.ws_col;
      close(fd);
    }
  }
  if (known && ws.ws_row) {
    w = ws.ws_xpixel / ws.ws_col;
    h = ws.ws_ypixel / ws.ws_row;
  }
  if (w <= 0 || h <= 0) {
    w = 10;
    h = 20;
  }
}

// A console cell's place on the terminal: the console may sit away from
// the terminal's corner.
// chafa draws the rows of a canvas on several threads. An 80x25 canvas is
// small: past about eight threads the hand-over costs more than it saves
// (measured on 15 cores: with 4 a frame took longer than the chafa command
// on all of them when the machine was quiet, with 8 about the same or less
// at 0.9x its CPU), so at most kPictureThreads. Its worker threads are kept
// between frames (GLib would end all but two after each), so an animation
// does not start a dozen threads a frame. PACK_PICTURE_THREADS sets the
// number (1: sixel bytes that do not depend on the machine's cores).
constexpr int kPictureThreads = 8;

void set_up_threads() {
  int n = std::min(chafa_get_n_actual_threads(), kPictureThreads);
  if (const char* forced = std::getenv("PACK_PICTURE_THREADS")) {
    if (int f = std::atoi(forced); f > 0) n = f;
  }
  chafa_set_n_threads(n);
  g_thread_pool_set_max_unused_threads(-1);
}

void append_cursor_to(std::string& out, int row, int col) {
  const terminal::Geometry& g = terminal::geometry();
  out += "\x1b[";
  out += std::to_string(row + 1 + g.top);
  out += ';';
  out += std::to_string(col + 1 + g.left);
  out += 'H';
}

}  // namespace

struct TerminalPicture::Chafa {
  ChafaTermInfo* term = nullptr;
  ChafaSymbolMap* symbols = nullptr;
  ChafaCanvasConfig* config = nullptr;
  ChafaCanvas* canvas = nullptr;
  ~Chafa() {
    if (canvas) chafa_canvas_unref(canvas);
    if (config) chafa_canvas_config_unref(config);
    if (symbols) chafa_symbol_map_unref(symbols);
    if (term) chafa_term_info_unref(term);
  }
};

TerminalPicture::TerminalPicture(GraphicsMode mode, int cell_width_px, int cell_height_px)
    : mode_(mode), cell_w_(cell_width_px), cell_h_(cell_height_px) {
  static std::once_flag threads;
  std::call_once(threads, set_up_threads);
  if (mode_ != GraphicsMode::Symbols && (cell_w_ <= 0 || cell_h_ <= 0)) {
    asked_ = true;
    terminal_cell_size(cell_w_, cell_h_);
  }
  chafa_ = new Chafa;
  chafa_->term = reference_terminal(mode_);
  chafa_->symbols = chafa_symbol_map_new();
  chafa_symbol_map_add_by_tags(chafa_->symbols,
                               static_cast<ChafaSymbolTags>(CHAFA_SYMBOL_TAG_BLOCK | CHAFA_SYMBOL_TAG_SPACE));
  chafa_symbol_map_remove_by_tags(chafa_->symbols,
                                  static_cast<ChafaSymbolTags>(CHAFA_SYMBOL_TAG_WIDE | CHAFA_SYMBOL_TAG_INVERTED));
}

TerminalPicture::~TerminalPicture() { delete chafa_; }

bool TerminalPicture::remeasure_cells() {
  if (!asked_) return false;
  int w = 0, h = 0;
  terminal_cell_size(w, h);
  if (w == cell_w_ && h == cell_h_) return false;
  cell_w_ = w;
  cell_h_ = h;
  prepared_ = {};  // the next frame gets a canvas of the new cells
  return true;
}

CellRect TerminalPicture::place(int width, int height) const {
  // The console's cells; on the pixel screen, which fits a window by its
  // pixels, the terminal's cells within it (80x24 has fewer rows). A sixel
  // picture stays off the last of them (an image there may scroll).
  const terminal::Geometry& g = terminal::geometry();
  const int rows = mode_ == GraphicsMode::Symbols ? g.console_rows : g.console_rows - 1;
  return fit_picture(width, height, g.console_cols, rows);
}

void TerminalPicture::prepare(const CellRect& where) {
  if (chafa_->canvas && where.rows == prepared_.rows && where.cols == prepared_.cols) return;
  if (chafa_->canvas) chafa_canvas_unref(chafa_->canvas);
  if (chafa_->config) chafa_canvas_config_unref(chafa_->config);
  ChafaCanvasConfig* config = chafa_canvas_config_new();
  chafa_canvas_config_set_canvas_mode(config, CHAFA_CANVAS_MODE_TRUECOLOR);
  chafa_canvas_config_set_pixel_mode(config, mode_ == GraphicsMode::Sixel   ? CHAFA_PIXEL_MODE_SIXELS
                                             : mode_ == GraphicsMode::Kitty ? CHAFA_PIXEL_MODE_KITTY
                                                                            : CHAFA_PIXEL_MODE_SYMBOLS);
  chafa_canvas_config_set_geometry(config, where.cols, where.rows);
  if (mode_ != GraphicsMode::Symbols) chafa_canvas_config_set_cell_geometry(config, cell_w_, cell_h_);
  chafa_canvas_config_set_symbol_map(config, chafa_->symbols);
  chafa_canvas_config_set_bg_color(config, 0x000000);
  chafa_canvas_config_set_optimizations(config, CHAFA_OPTIMIZATION_REUSE_ATTRIBUTES);
  chafa_->config = config;
  chafa_->canvas = chafa_canvas_new(config);
  prepared_ = where;
}

const std::string& TerminalPicture::render(const RgbaFrame& frame, const CellRect& where) {
  out_.clear();
  if (frame.width <= 0 || frame.height <= 0 || where.rows <= 0 || where.cols <= 0) return out_;
  prepare(where);
  // Transparency is shown as black, here rather than by chafa, so that no
  // cell is left in the terminal's own default background.
  const RgbaFrame* source = &frame;
  for (std::size_t i = 3; i < frame.pixels.size(); i += 4) {
    if (frame.pixels[i] != 255) {
      // One pass over the frame into the kept buffer (a GIF's pixels are
      // either opaque or transparent, which costs no multiplication).
      opaque_.width = frame.width;
      opaque_.height = frame.height;
      opaque_.pixels.resize(frame.pixels.size());
      const uint8_t* from = frame.pixels.data();
      uint8_t* to = opaque_.pixels.data();
      for (std::size_t j = 0; j < frame.pixels.size(); j += 4) {
        const unsigned a = from[j + 3];
        if (a == 255) {
          std::memcpy(to + j, from + j, 4);
        } else if (a == 0) {
          to[j] = to[j + 1] = to[j + 2] = 0;
          to[j + 3] = 255;
        } else {
          for (int k = 0; k < 3; ++k) to[j + k] = static_cast<uint8_t>(from[j + k] * a / 255);
          to[j + 3] = 255;
        }
      }
      source = &opaque_;
      break;
    }
  }
  chafa_canvas_draw_all_pixels(chafa_->canvas, CHAFA_PIXEL_RGBA8_PREMULTIPLIED, source->pixels.data(),
                               source->width, source->height, source->width * 4);
  GString* printed = chafa_canvas_print(chafa_->canvas, chafa_->term);
  const std::string_view bytes(printed->str, printed->len);
  out_.reserve(bytes.size() + where.rows * 10 + 16);
  out_ += "\x1b[0m";
  // A kitty image stays until it is deleted: the frame before goes first.
  // Only pictures (at the default layer 0) go: the screen drawn as pixels
  // lies below them and stays around the picture.
  if (mode_ == GraphicsMode::Kitty) out_ += "\x1b_Ga=d,d=z,z=0\x1b\\";
  append_cursor_to(out_, where.top, where.left);
  if (mode_ == GraphicsMode::Symbols) {
    int row = where.top;
    std::string_view rows = bytes;
    while (!rows.empty() && rows.back() == '\n') rows.remove_suffix(1);
    for (char c : rows) {
      if (c == '\n') {
        append_cursor_to(out_, ++row, where.left);
      } else {
        out_ += c;
      }
    }
  } else {
    out_.append(bytes);
  }
  out_ += "\x1b[0m";
  g_string_free(printed, TRUE);
  return out_;
}

}  // namespace picture
