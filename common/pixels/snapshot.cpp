#include "common/pixels/snapshot.h"

#include <unistd.h>

#include <cstdlib>

#include "common/pixels/png_image.h"
#include "common/pixels/screen_raster.h"
#include "common/terminal/terminal_output.h"
#include "common/pixels/vga_font.h"

namespace pixel {

bool write_snapshot(const segment::Segment& seg, const char* path, std::string* error) {
  const vga::Font* font = vga::console_font(error);
  if (!font) return false;
  vga::RasterStyle style;
  style.cell_width = seg.pixel.nine_dots ? 9 : 8;
  style.ice = seg.ice_colours != 0;
  style.blink_visible = true;
  vga::IndexedImage image;
  vga::rasterise(seg.model, *font, style, {0, 0, screen::kRows, screen::kCols}, &image);
  return vga::write_png_file(image, path, error);
}

void write_requested_snapshot(const segment::Segment& seg) {
  const char* path = std::getenv("PACK_SNAPSHOT");
  if (!path || !*path) return;
  std::string error;
  if (write_snapshot(seg, path, &error)) return;
  std::string line = "PACK_SNAPSHOT: " + error + "\n";
  terminal::write_all(2, line.data(), line.size());
}

}  // namespace pixel
