// The 80x25 screen model drawn as pixels, the way a VGA draws its text
// mode: glyphs of the VGA font, the 16 palette colours, 8- or 9-dot cells
// (the ninth column repeats the eighth for the line-drawing codes
// 0xC0-0xDF and is background elsewhere), the blink bit as blinking
// foreground or, with iCE colours, as a bright background, and the cursor as
// a blinking underline. Pixels are palette indices (0..15), one byte each.
#pragma once
#include <cstdint>
#include <vector>

#include "common/screen/screen.h"
#include "common/pixels/vga_font.h"

namespace vga {

struct CellRect {
  int top = 0, left = 0, rows = 0, cols = 0;
  bool empty() const { return rows <= 0 || cols <= 0; }
  bool operator==(const CellRect&) const = default;
};

struct IndexedImage {
  int width = 0, height = 0;
  std::vector<uint8_t> pixels;  // row by row, palette indices
  uint8_t at(int x, int y) const { return pixels[static_cast<std::size_t>(y) * width + x]; }
};

struct RasterStyle {
  int cell_width = 8;           // 8 or 9
  bool ice = false;             // blink bit gives a bright background
  bool blink_visible = true;    // blinking foregrounds in their shown phase
  int cursor_row = -1, cursor_col = -1;  // underline drawn here; -1 none
};

// Draws the cells of `area` into `out` (resized to the area).
void rasterise(const screen::Model& model, const Font& font, const RasterStyle& style,
               const CellRect& area, IndexedImage* out);

}  // namespace vga
