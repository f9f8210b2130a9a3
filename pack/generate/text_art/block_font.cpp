// The glyphs of the block font and the logo painter.
#include "block_font.h"

#include <cctype>
#include <vector>

namespace art {

namespace {
struct Entry {
  char c;
  Glyph g;
};

// clang-format off
const Entry kGlyphs[] = {
    {' ', {{"     ", "     ", "     ", "     ", "     ", "     ", "     "}, 3}},
    {'A', {{" ### ", "#   #", "#   #", "#####", "#   #", "#   #", "#   #"}, 5}},
    {'B', {{"#### ", "#   #", "#   #", "#### ", "#   #", "#   #", "#### "}, 5}},
    {'C', {{" ### ", "#   #", "#    ", "#    ", "#    ", "#   #", " ### "}, 5}},
    {'D', {{"#### ", "#   #", "#   #", "#   #", "#   #", "#   #", "#### "}, 5}},
    {'E', {{"#####", "#    ", "#    ", "#### ", "#    ", "#    ", "#####"}, 5}},
    {'F', {{"#####", "#    ", "#    ", "#### ", "#    ", "#    ", "#    "}, 5}},
    {'G', {{" ### ", "#   #", "#    ", "# ###", "#   #", "#   #", " ####"}, 5}},
    {'H', {{"#   #", "#   #", "#   #", "#####", "#   #", "#   #", "#   #"}, 5}},
    {'I', {{"###  ", " #   ", " #   ", " #   ", " #   ", " #   ", "###  "}, 3}},
    {'J', {{"  ###", "   # ", "   # ", "   # ", "   # ", "#  # ", " ##  "}, 5}},
    {'K', {{"#   #", "#  # ", "# #  ", "##   ", "# #  ", "#  # ", "#   #"}, 5}},
    {'L', {{"#    ", "#    ", "#    ", "#    ", "#    ", "#    ", "#####"}, 5}},
    {'M', {{"#   #", "## ##", "# # #", "# # #", "#   #", "#   #", "#   #"}, 5}},
    {'N', {{"#   #", "#   #", "##  #", "# # #", "#  ##", "#   #", "#   #"}, 5}},
    {'O', {{" ### ", "#   #", "#   #", "#   #", "#   #", "#   #", " ### "}, 5}},
    {'P', {{"#### ", "#   #", "#   #", "#### ", "#    ", "#    ", "#    "}, 5}},
    {'Q', {{" ### ", "#   #", "#   #", "#   #", "# # #", "#  # ", " ## #"}, 5}},
    {'R', {{"#### ", "#   #", "#   #", "#### ", "# #  ", "#  # ", "#   #"}, 5}},
    {'S', {{" ####", "#    ", "#    ", " ### ", "    #", "    #", "#### "}, 5}},
    {'T', {{"#####", "  #  ", "  #  ", "  #  ", "  #  ", "  #  ", "  #  "}, 5}},
    {'U', {{"#   #", "#   #", "#   #", "#   #", "#   #", "#   #", " ### "}, 5}},
    {'V', {{"#   #", "#   #", "#   #", "#   #", "#   #", " # # ", "  #  "}, 5}},
    {'W', {{"#   #", "#   #", "#   #", "# # #", "# # #", "# # #", " # # "}, 5}},
    {'X', {{"#   #", "#   #", " # # ", "  #  ", " # # ", "#   #", "#   #"}, 5}},
    {'Y', {{"#   #", "#   #", " # # ", "  #  ", "  #  ", "  #  ", "  #  "}, 5}},
    {'Z', {{"#####", "    #", "   # ", "  #  ", " #   ", "#    ", "#####"}, 5}},
    {'0', {{" ### ", "#   #", "#  ##", "# # #", "##  #", "#   #", " ### "}, 5}},
    {'1', {{" #   ", "##   ", " #   ", " #   ", " #   ", " #   ", "###  "}, 3}},
    {'2', {{" ### ", "#   #", "    #", "   # ", "  #  ", " #   ", "#####"}, 5}},
    {'3', {{"#####", "   # ", "  #  ", "   # ", "    #", "#   #", " ### "}, 5}},
    {'4', {{"   # ", "  ## ", " # # ", "#  # ", "#####", "   # ", "   # "}, 5}},
    {'5', {{"#####", "#    ", "#### ", "    #", "    #", "#   #", " ### "}, 5}},
    {'6', {{"  ## ", " #   ", "#    ", "#### ", "#   #", "#   #", " ### "}, 5}},
    {'7', {{"#####", "    #", "   # ", "  #  ", " #   ", " #   ", " #   "}, 5}},
    {'8', {{" ### ", "#   #", "#   #", " ### ", "#   #", "#   #", " ### "}, 5}},
    {'9', {{" ### ", "#   #", "#   #", " ####", "    #", "   # ", " ##  "}, 5}},
    {'!', {{"#    ", "#    ", "#    ", "#    ", "#    ", "     ", "#    "}, 1}},
    {'.', {{"     ", "     ", "     ", "     ", "     ", "     ", "#    "}, 1}},
    {',', {{"     ", "     ", "     ", "     ", "     ", " #   ", "#    "}, 2}},
    {'\'', {{"#    ", "#    ", "     ", "     ", "     ", "     ", "     "}, 1}},
    {':', {{"     ", "     ", "#    ", "     ", "     ", "#    ", "     "}, 1}},
    {'-', {{"     ", "     ", "     ", "#### ", "     ", "     ", "     "}, 4}},
    {'/', {{"    #", "    #", "   # ", "  #  ", " #   ", "#    ", "#    "}, 5}},
    {'?', {{" ### ", "#   #", "    #", "   # ", "  #  ", "     ", "  #  "}, 5}},
    {'&', {{" ##  ", "#  # ", " ##  ", " #  #", "# ## ", "#  # ", " ## #"}, 5}},
};
// clang-format on

struct Placed {
  const Glyph* g;
  int x;  // font pixels from the logo's left
};

std::vector<Placed> layout(std::string_view text, const LogoStyle& style, int& width) {
  std::vector<Placed> out;
  int x = 0;
  for (char c : text) {
    const Glyph& g = glyph_for(c);
    out.push_back({&g, x});
    x += g.width + (style.bold ? 1 : 0) + style.gap;
  }
  width = text.empty() ? 0 : x - style.gap;
  return out;
}
}  // namespace

const Glyph& glyph_for(char c) {
  char u = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  for (const Entry& e : kGlyphs)
    if (e.c == u) return e.g;
  return kGlyphs[0].g;
}

bool glyph_pixel(const Glyph& g, int x, int y) {
  return x >= 0 && x < kGlyphWidth && y >= 0 && y < kGlyphHeight && g.rows[y][x] == '#';
}

namespace {
// A pixel of the letter as drawn: with bold, the pixel left of it counts too.
bool drawn_pixel(const Glyph& g, int x, int y, bool bold) {
  return glyph_pixel(g, x, y) || (bold && glyph_pixel(g, x - 1, y));
}
}  // namespace

int logo_width(std::string_view text, const LogoStyle& style) {
  int w = 0;
  layout(text, style, w);
  return w * style.sx + style.slant + (style.shadow ? style.shadow_dx : 0);
}

int logo_height(const LogoStyle& style) {
  return kGlyphHeight * style.sy + (style.shadow ? style.shadow_dy : 0);
}

void draw_logo(Raster& raster, int x0, int y0, std::string_view text, const LogoStyle& style) {
  int font_width = 0;
  auto placed = layout(text, style, font_width);
  int height = kGlyphHeight * style.sy;
  int total_width = font_width * style.sx;
  auto shift = [&](int py) {
    return style.slant == 0 ? 0 : style.slant * (height - 1 - py) / std::max(1, height - 1);
  };
  for (int pass = style.shadow ? 0 : 1; pass < 2; ++pass)
    for (const Placed& p : placed)
      for (int fy = 0; fy < kGlyphHeight; ++fy)
        for (int fx = 0; fx < kGlyphWidth + 1; ++fx) {
          if (!drawn_pixel(*p.g, fx, fy, style.bold)) continue;
          for (int sy = 0; sy < style.sy; ++sy)
            for (int sx = 0; sx < style.sx; ++sx) {
              int py = fy * style.sy + sy;
              int px = (p.x + fx) * style.sx + sx + shift(py);
              if (pass == 0) {
                raster.set(x0 + px + style.shadow_dx, y0 + py + style.shadow_dy, style.shadow_colour);
                continue;
              }
              LogoPixel lp{float(px) / float(std::max(1, total_width - 1)),
                           float(py) / float(std::max(1, height - 1)),
                           sy == 0 && !drawn_pixel(*p.g, fx, fy - 1, style.bold),
                           sx == 0 && !drawn_pixel(*p.g, fx - 1, fy, style.bold),
                           sy == style.sy - 1 && !drawn_pixel(*p.g, fx, fy + 1, style.bold)};
              raster.set(x0 + px, y0 + py, style.fill ? style.fill(lp) : vga(15));
            }
        }
}

void draw_logo_centered(Raster& raster, int y, std::string_view text, const LogoStyle& style) {
  draw_logo(raster, (raster.width() - logo_width(text, style)) / 2, y, text, style);
}

LogoFill vertical_fill(std::initializer_list<int> vga_stops, int highlight) {
  std::vector<Rgb> stops;
  for (int s : vga_stops) stops.push_back(vga(s));
  return [stops, highlight](const LogoPixel& p) {
    if (highlight >= 0 && p.top_edge) return vga(highlight);
    int i = std::min(int(p.v * float(stops.size())), int(stops.size()) - 1);
    return stops[i];
  };
}

}  // namespace art
