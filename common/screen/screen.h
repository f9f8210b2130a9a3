// The screen model: 80x25 cells of code page 437 character and attribute
// byte, the cursor and the current attribute. All coordinates here count
// from 0. The model lives in the console segment, so it is plain data; the
// operations report every change to a ScreenSink (the terminal writer).
#pragma once
#include <cstddef>
#include <cstdint>

namespace screen {

constexpr int kCols = 80;
constexpr int kRows = 25;

struct Cell {
  uint8_t ch = ' ';
  uint8_t attr = 0x07;  // background << 4 | foreground; bit 7 blink
};

struct Model {
  Cell cells[kRows][kCols];
  int row = 0, col = 0;         // cursor
  uint8_t attr = 0x07;          // current attribute
  bool wrap = true;             // wrap after column 80 (ESC[?7h / ESC[?7l)
  int saved_row = 0, saved_col = 0;  // ESC[s / ESC[u
};

// Told about every change so that the terminal can follow the model.
class Sink {
 public:
  virtual ~Sink() = default;
  virtual void cell_changed(int row, int col) = 0;
  // `count` cells of one row from `col` on (a run of text).
  virtual void cells_changed(int row, int col, int count) {
    for (int i = 0; i < count; ++i) cell_changed(row, col + i);
  }
  virtual void scrolled_up() = 0;    // whole screen moved up one row
  virtual void cleared() = 0;        // every cell blank in model.attr
  virtual void bell() = 0;
};

// Operations on a model; each keeps the invariants (cursor inside the
// screen) and reports to the sink, which may be null.
class Screen {
 public:
  Screen(Model& model, Sink* sink) : m_(model), sink_(sink) {}
  Model& model() { return m_; }
  const Model& model() const { return m_; }
  void set_sink(Sink* sink) { sink_ = sink; }

  void clear();                      // blanks in the current background, cursor home
  // The teletype (the ANSI.SYS stream): a character at the cursor, which
  // advances; writing column 80 takes the cursor to column 1 of the next
  // row at once, and writing the last cell of the screen scrolls it at
  // once. With wrap off the cursor stays on column 80 and the next
  // character lands there again.
  void put(uint8_t ch);
  void put_run(const uint8_t* chars, std::size_t count);  // the same for many
  // A positioned write (a form's box or field, a viewer's line): the
  // characters from the cursor on in the current attribute, never wrapping
  // or scrolling; what passes column 80 is dropped, and the cursor ends
  // just after the last one written, or on column 80.
  void put_cells(const uint8_t* chars, std::size_t count);
  void carriage_return();
  void line_feed();                  // next row, scrolling on row 25
  void backspace();
  void tab();
  void bell();
  void move_to(int row, int col);    // clamped
  void clear_to_end_of_line();
  void scroll_up();
  void set_cell(int row, int col, Cell c);  // no cursor move
  void fill(int top, int left, int bottom, int right, Cell c);

 private:
  void changed(int row, int col) { if (sink_) sink_->cell_changed(row, col); }
  Model& m_;
  Sink* sink_;
};

}  // namespace screen
