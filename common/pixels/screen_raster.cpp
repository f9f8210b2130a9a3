// Cells to pixels. The cursor takes scan lines 13 and 14 of a 16-line cell
// (the BIOS's shape for the colour text mode, scaled for other heights), in
// the cell's foreground colour.
#include "common/pixels/screen_raster.h"

namespace vga {
namespace {

bool repeats_ninth_column(uint8_t ch) { return ch >= 0xC0 && ch <= 0xDF; }

}  // namespace

void rasterise(const screen::Model& model, const Font& font, const RasterStyle& style,
               const CellRect& area, IndexedImage* out) {
  const int cw = style.cell_width == 9 ? 9 : 8;
  const int ch = font.height;
  out->width = area.cols * cw;
  out->height = area.rows * ch;
  out->pixels.resize(static_cast<std::size_t>(out->width) * out->height);
  const int cursor_first = ch * 13 / 16, cursor_last = ch * 14 / 16;
  for (int r = 0; r < area.rows; ++r) {
    const int row = area.top + r;
    for (int c = 0; c < area.cols; ++c) {
      const int col = area.left + c;
      const screen::Cell& cell = model.cells[row][col];
      const bool blink = (cell.attr & 0x80) != 0;
      const uint8_t fg = cell.attr & 0x0F;
      const uint8_t bg = style.ice ? (cell.attr >> 4) & 0x0F : (cell.attr >> 4) & 0x07;
      const bool ink_shown = style.ice || !blink || style.blink_visible;
      const bool cursor = row == style.cursor_row && col == style.cursor_col;
      const uint8_t* glyph = font.glyphs[cell.ch];
      for (int y = 0; y < ch; ++y) {
        unsigned bits = ink_shown ? glyph[y] : 0;
        // The ninth dot: bit 0 repeated for line drawing, else background.
        bits <<= 1;
        if (repeats_ninth_column(cell.ch)) bits |= bits >> 1 & 1;
        if (cursor && y >= cursor_first && y <= cursor_last) bits = 0x1FF;
        uint8_t* p = &out->pixels[static_cast<std::size_t>(r * ch + y) * out->width + c * cw];
        for (int x = 0; x < cw; ++x) p[x] = (bits >> (8 - x)) & 1 ? fg : bg;
      }
    }
  }
}

}  // namespace vga
