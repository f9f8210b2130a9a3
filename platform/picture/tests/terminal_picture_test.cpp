// Pictures as terminal bytes: where they go on the 80x25 console, which
// mode a terminal gets, and what chafa's output holds when read back as
// cells (place, glyphs, colours close to the picture's).
#include "terminal_picture.h"

#include <gtest/gtest.h>

#include <cmath>

#include "gif_picture.h"
#include "terminal_cells.h"

using namespace picture;

namespace {

TEST(PictureLayout, PicturesFitTheConsoleWithVgaAspect) {
  struct Case { int w, h, cols, rows; CellRect expect; };
  const Case table[] = {
      {320, 200, 80, 25, {0, 0, 25, 80}},   // a VGA picture fills the screen
      {640, 400, 80, 25, {0, 0, 25, 80}},
      {320, 240, 80, 25, {0, 6, 25, 67}},   // 4:3 keeps its shape, centred
      {128, 128, 80, 25, {0, 15, 25, 50}},
      {100, 30, 80, 25, {6, 0, 12, 80}},    // wide and small: scaled up to the width
      {807, 606, 80, 25, {0, 6, 25, 67}},
      {1, 5000, 80, 25, {0, 39, 25, 1}},    // never less than one cell
      {320, 200, 80, 24, {0, 1, 24, 77}},   // the pixel modes keep off the last row
      {0, 10, 80, 25, {0, 0, 0, 0}},
  };
  for (const Case& c : table)
    EXPECT_EQ(fit_picture(c.w, c.h, c.cols, c.rows), c.expect) << c.w << "x" << c.h;
}

TEST(GraphicsModeChoice, FromTheEnvironmentOrForced) {
  struct Case { std::vector<const char*> env; GraphicsMode expect; };
  const Case table[] = {
      {{"TERM=xterm-256color"}, GraphicsMode::Symbols},
      {{"TERM=xterm-kitty"}, GraphicsMode::Kitty},
      {{"TERM=xterm-256color", "KITTY_WINDOW_ID=3"}, GraphicsMode::Kitty},
      {{"TERM=mlterm"}, GraphicsMode::Sixel},
      {{"TERM=foot"}, GraphicsMode::Sixel},
      {{"TERM=linux"}, GraphicsMode::Symbols},
      {{}, GraphicsMode::Symbols},
      // Inside tmux or screen the outer terminal's graphics do not reach.
      {{"TERM=tmux-256color", "TMUX=/tmp/x,1,0", "KITTY_WINDOW_ID=3"}, GraphicsMode::Symbols},
      {{"TERM=screen"}, GraphicsMode::Symbols},
      // PACK_GRAPHICS forces a mode; a value it does not know is ignored.
      {{"TERM=xterm-kitty", "PACK_GRAPHICS=symbols"}, GraphicsMode::Symbols},
      {{"TERM=xterm", "PACK_GRAPHICS=SIXEL"}, GraphicsMode::Sixel},
      {{"TMUX=x", "PACK_GRAPHICS=kitty"}, GraphicsMode::Kitty},
      {{"TERM=mlterm", "PACK_GRAPHICS=fancy"}, GraphicsMode::Sixel},
  };
  for (const Case& c : table) {
    std::vector<char*> env;
    for (const char* e : c.env) env.push_back(const_cast<char*>(e));
    env.push_back(nullptr);
    EXPECT_EQ(graphics_mode_for(env.data()), c.expect) << (c.env.empty() ? "(empty)" : c.env.back());
  }
}

TEST(GraphicsModeChoice, TheTerminalsAnswersBeforeItsName) {
  struct Case { const char* name; std::vector<const char*> env; bool answered, kitty, sixel; GraphicsMode expect; };
  const Case table[] = {
      {"kitty answered, TERM says nothing", {"TERM=xterm-256color"}, true, true, false, GraphicsMode::Kitty},
      {"sixel in the attributes", {"TERM=xterm-256color"}, true, false, true, GraphicsMode::Sixel},
      {"kitty wins over sixel", {}, true, true, true, GraphicsMode::Kitty},
      {"answered without graphics, TERM names kitty", {"TERM=xterm-kitty"}, true, false, false, GraphicsMode::Symbols},
      {"tmux that answers sixel", {"TMUX=/tmp/x,1,0"}, true, false, true, GraphicsMode::Sixel},
      {"silent terminal: its name decides", {"TERM=mlterm"}, false, false, false, GraphicsMode::Sixel},
      {"silent terminal under tmux", {"TERM=xterm-kitty", "TMUX=x"}, false, false, false, GraphicsMode::Symbols},
      {"forced over the answer", {"PACK_GRAPHICS=symbols"}, true, true, false, GraphicsMode::Symbols},
  };
  for (const Case& c : table) {
    std::vector<char*> env;
    for (const char* e : c.env) env.push_back(const_cast<char*>(e));
    env.push_back(nullptr);
    terminal::Caps caps{};
    caps.probed = 1;
    caps.answered = c.answered;
    caps.kitty = c.kitty;
    caps.sixel = c.sixel;
    EXPECT_EQ(graphics_mode_for(env.data(), caps), c.expect) << c.name;
  }
}

RgbaFrame load_first_frame(const char* name) {
  GifPicture g;
  std::string error;
  EXPECT_TRUE(g.load(std::string(PACK_CORPUS_DIR "/gif/") + name, error)) << error;
  g.next_frame();
  return g.canvas();
}

// The picture's mean colour over the part that a cell covers.
void cell_mean(const RgbaFrame& f, const CellRect& r, int row, int col, double out[3]) {
  const int x0 = col * f.width / r.cols, x1 = std::max(x0 + 1, (col + 1) * f.width / r.cols);
  const int y0 = row * f.height / r.rows, y1 = std::max(y0 + 1, (row + 1) * f.height / r.rows);
  double sum[3] = {0, 0, 0};
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x)
      for (int k = 0; k < 3; ++k) sum[k] += f.at(x, y)[k];
  for (int k = 0; k < 3; ++k) out[k] = sum[k] / ((x1 - x0) * (y1 - y0));
}

TEST(TerminalPicture, SymbolsFillExactlyTheirCellsWithThePicturesColours) {
  for (const char* name : {"hopper.gif", "chi.gif", "text_mono.gif", "test.colors.gif"}) {
    SCOPED_TRACE(name);
    const RgbaFrame frame = load_first_frame(name);
    TerminalPicture tp(GraphicsMode::Symbols);
    const CellRect r = tp.place(frame.width, frame.height);
    const std::string bytes = tp.render(frame, r);
    cells_test::Grid grid(25, 80);
    cells_test::feed(grid, bytes, false);
    EXPECT_EQ(grid.unknown_sequences, 0);
    double error_sum = 0;
    for (int row = 0; row < 25; ++row)
      for (int col = 0; col < 80; ++col) {
        const cells_test::TermCell& c = grid.at(row, col);
        const bool inside = row >= r.top && row <= r.bottom() && col >= r.left && col <= r.right();
        if (!inside) {
          EXPECT_EQ(c.ch, 0u) << "written outside the picture at " << row << "," << col;
          continue;
        }
        ASSERT_NE(c.ch, 0u) << "cell " << row << "," << col << " not drawn";
        const double cover = cells_test::block_coverage(c.ch);
        ASSERT_GE(cover, 0) << "not a block symbol: U+" << std::hex << unsigned(c.ch);
        ASSERT_NE(c.bg.r, -1) << "cell " << row << "," << col << " has no background colour";
        const cells_test::Colour fg = c.fg.r < 0 ? c.bg : c.fg;
        double want[3];
        cell_mean(frame, r, row - r.top, col - r.left, want);
        const int got[3] = {fg.r, fg.g, fg.b}, back[3] = {c.bg.r, c.bg.g, c.bg.b};
        for (int k = 0; k < 3; ++k) error_sum += std::abs(cover * got[k] + (1 - cover) * back[k] - want[k]);
      }
    // Mean error per channel and cell: a picture shifted by a cell, or in
    // the wrong colours, is far above this.
    EXPECT_LT(error_sum / (3.0 * r.rows * r.cols), 14.0);
  }
}

TEST(TerminalPicture, TheSameFrameGivesTheSameBytes) {
  const RgbaFrame frame = load_first_frame("chi.gif");
  TerminalPicture a(GraphicsMode::Symbols), b(GraphicsMode::Symbols);
  const CellRect r = a.place(frame.width, frame.height);
  const std::string first = a.render(frame, r);
  EXPECT_EQ(a.render(frame, r), first);
  EXPECT_EQ(b.render(frame, r), first);
}

TEST(TerminalPicture, TransparentPixelsShowBlack) {
  RgbaFrame frame;
  frame.resize(32, 20);  // all transparent, with a colour behind the alpha
  for (std::size_t i = 0; i < frame.pixels.size(); i += 4) frame.pixels[i] = 200;
  TerminalPicture tp(GraphicsMode::Symbols);
  cells_test::Grid grid(25, 80);
  cells_test::feed(grid, tp.render(frame, tp.place(32, 20)), false);
  for (const auto& c : grid.cells) {
    const double cover = cells_test::block_coverage(c.ch);
    if (c.ch == 0) continue;
    if (cover > 0) {
      EXPECT_EQ(c.fg, (cells_test::Colour{0, 0, 0}));
    }
    if (cover < 1) {
      EXPECT_EQ(c.bg, (cells_test::Colour{0, 0, 0}));
    }
  }
}

TEST(TerminalPicture, SixelImageCoversItsCellsInPixels) {
  const RgbaFrame frame = load_first_frame("hopper.gif");
  TerminalPicture tp(GraphicsMode::Sixel, 10, 20);
  const CellRect r = tp.place(frame.width, frame.height);
  EXPECT_EQ(r.bottom(), 23);
  const std::string bytes = tp.render(frame, r);
  const std::string at = "\x1b[" + std::to_string(r.top + 1) + ";" + std::to_string(r.left + 1) + "H";
  ASSERT_NE(bytes.find(at + "\x1bP"), std::string::npos) << "the image starts at its cell";
  const std::string raster = "\"1;1;" + std::to_string(r.cols * 10) + ";" + std::to_string(r.rows * 20);
  EXPECT_NE(bytes.find(raster), std::string::npos) << "raster attributes " << raster;
  EXPECT_NE(bytes.find("\x1b\\"), std::string::npos) << "the image is ended";
}

TEST(TerminalPicture, KittyImageReplacesTheLastAndNamesItsCells) {
  const RgbaFrame frame = load_first_frame("chi.gif");
  TerminalPicture tp(GraphicsMode::Kitty, 10, 20);
  const CellRect r = tp.place(frame.width, frame.height);
  const std::string bytes = tp.render(frame, r);
  const std::size_t del = bytes.find("\x1b_Ga=d,d=z,z=0\x1b\\");  // pictures only, not the pixel screen
  const std::size_t img = bytes.find("\x1b_Ga=T");
  ASSERT_NE(del, std::string::npos);
  ASSERT_NE(img, std::string::npos);
  EXPECT_LT(del, img);
  const std::string cells = "c=" + std::to_string(r.cols) + ",r=" + std::to_string(r.rows);
  EXPECT_NE(bytes.find(cells), std::string::npos) << bytes.substr(img, 80);
}

}  // namespace
