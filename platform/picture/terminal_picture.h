// An RGBA frame as terminal bytes through libchafa: block symbols in 24-bit
// colour, or a sixel or kitty image, covering a rectangle of console cells.
// The bytes place the cursor themselves (every symbol row starts with a
// cursor position, since chafa ends its rows in a bare line feed) and end
// with the attributes reset, so they may be written at any moment.
// Chafa runs on one thread: the same frame always gives the same bytes.
#pragma once
#include <string>

#include "graphics_mode.h"
#include "picture_layout.h"
#include "rgba_frame.h"

namespace picture {

class TerminalPicture {
 public:
  // Pixel modes need the size of a cell in pixels; 0 asks the terminal
  // (standard output or /dev/tty) and falls back to 10x20.
  explicit TerminalPicture(GraphicsMode mode, int cell_width_px = 0, int cell_height_px = 0);
  ~TerminalPicture();
  TerminalPicture(const TerminalPicture&) = delete;
  TerminalPicture& operator=(const TerminalPicture&) = delete;

  GraphicsMode mode() const { return mode_; }
  // The cells a width x height picture covers on the 80x25 console. Pixel
  // images keep off the last row: a terminal scrolls when an image's
  // bottom reaches its last line.
  CellRect place(int width, int height) const;
  // The bytes that draw `frame` over `where`. Transparent pixels show black.
  const std::string& render(const RgbaFrame& frame, const CellRect& where);
  // Asks the terminal for its cell size again (after a resize: a window
  // that scales its font, as a browser tab does, changes the cells, not
  // their number). True when it changed. A size given to the constructor stays.
  bool remeasure_cells();

 private:
  struct Chafa;
  void prepare(const CellRect& where);
  GraphicsMode mode_;
  int cell_w_, cell_h_;
  bool asked_ = false;  // the cell size came from the terminal
  Chafa* chafa_ = nullptr;
  CellRect prepared_{};
  RgbaFrame opaque_;
  std::string out_;
};

}  // namespace picture
