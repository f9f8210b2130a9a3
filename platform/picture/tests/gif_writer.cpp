#include "gif_writer.h"

#include <gif_lib.h>

#include <stdexcept>

namespace gif_test {
namespace {

int write_memory(GifFileType* gif, const GifByteType* data, int length) {
  auto* out = static_cast<std::vector<uint8_t>*>(gif->UserData);
  out->insert(out->end(), data, data + length);
  return length;
}

ColorMapObject* make_map(const std::vector<picture::Rgb>& colours) {
  if (colours.empty()) return nullptr;
  std::vector<GifColorType> c;
  for (const auto& rgb : colours) c.push_back({rgb.r, rgb.g, rgb.b});
  ColorMapObject* map = GifMakeMapObject(static_cast<int>(c.size()), c.data());
  if (!map) throw std::runtime_error("colour table size is not a power of 2");
  return map;
}

void check(int result, GifFileType* gif, const char* what) {
  if (result != GIF_OK) throw std::runtime_error(std::string(what) + ": " + GifErrorString(gif->Error));
}

}  // namespace

std::vector<picture::Rgb> test_palette(int size, unsigned seed) {
  std::vector<picture::Rgb> p(size);
  for (int i = 0; i < size; ++i)
    p[i] = {static_cast<uint8_t>(i * 37 + seed), static_cast<uint8_t>(i * 91 + seed * 3),
            static_cast<uint8_t>(255 - i * 53 + seed * 7)};
  return p;
}

std::vector<uint8_t> write_gif(int width, int height, const std::vector<picture::Rgb>& global,
                               int background, const std::vector<FrameToWrite>& frames) {
  std::vector<uint8_t> out;
  int error = 0;
  GifFileType* gif = EGifOpen(&out, write_memory, &error);
  if (!gif) throw std::runtime_error("EGifOpen failed");
  EGifSetGifVersion(gif, true);
  ColorMapObject* gmap = make_map(global);
  check(EGifPutScreenDesc(gif, width, height, 8, background, gmap), gif, "screen");
  for (const FrameToWrite& f : frames) {
    if (f.control_block) {
      GraphicsControlBlock gcb{};
      gcb.DisposalMode = f.disposal;
      gcb.UserInputFlag = false;
      gcb.DelayTime = f.delay_cs;
      gcb.TransparentColor = f.transparent;
      GifByteType ext[4];
      size_t n = EGifGCBToExtension(&gcb, ext);
      check(EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, static_cast<int>(n), ext), gif, "gcb");
    }
    ColorMapObject* lmap = make_map(f.palette);
    check(EGifPutImageDesc(gif, f.left, f.top, f.width, f.height, f.interlace, lmap), gif, "image");
    GifFreeMapObject(lmap);
    std::vector<int> order;
    if (f.interlace) {
      const int starts[] = {0, 4, 2, 1}, steps[] = {8, 8, 4, 2};
      for (int pass = 0; pass < 4; ++pass)
        for (int y = starts[pass]; y < f.height; y += steps[pass]) order.push_back(y);
    } else {
      for (int y = 0; y < f.height; ++y) order.push_back(y);
    }
    for (int y : order) {
      std::vector<GifPixelType> line(f.indexes.begin() + static_cast<long>(y) * f.width,
                                     f.indexes.begin() + static_cast<long>(y + 1) * f.width);
      check(EGifPutLine(gif, line.data(), f.width), gif, "line");
    }
    // giflib's encoder keeps its copy of a local table and loses it
    // (unfreed) when the next picture has none.
    if (gif->Image.ColorMap) {
      GifFreeMapObject(gif->Image.ColorMap);
      gif->Image.ColorMap = nullptr;
    }
  }
  GifFreeMapObject(gmap);
  if (EGifCloseFile(gif, &error) != GIF_OK) throw std::runtime_error("EGifCloseFile failed");
  return out;
}

}  // namespace gif_test
