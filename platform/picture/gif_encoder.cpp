// Writing GIF files in memory (see gif_encoder.h).
#include "gif_encoder.h"

#include <gif_lib.h>

namespace picture {
namespace {

int write_memory(GifFileType* gif, const GifByteType* data, int length) {
  auto* out = static_cast<std::vector<uint8_t>*>(gif->UserData);
  out->insert(out->end(), data, data + length);
  return length;
}

ColorMapObject* make_map(const std::vector<Rgb>& colours) {
  if (colours.empty()) return nullptr;
  std::vector<GifColorType> c;
  for (const auto& rgb : colours) c.push_back({rgb.r, rgb.g, rgb.b});
  ColorMapObject* map = GifMakeMapObject(static_cast<int>(c.size()), c.data());
  if (!map) throw GifWriteError("colour table size is not a power of 2");
  return map;
}

void check(int result, GifFileType* gif, const char* what) {
  if (result != GIF_OK) throw GifWriteError(std::string(what) + ": " + GifErrorString(gif->Error));
}

}  // namespace

std::vector<uint8_t> encode_gif(const GifToWrite& in) {
  std::vector<uint8_t> out;
  int error = 0;
  GifFileType* gif = EGifOpen(&out, write_memory, &error);
  if (!gif) throw GifWriteError("EGifOpen failed");
  ColorMapObject* gmap = nullptr;
  try {
    EGifSetGifVersion(gif, true);
    gmap = make_map(in.global);
    check(EGifPutScreenDesc(gif, in.width, in.height, 8, in.background, gmap), gif, "screen");
    if (in.loop) {
      // NETSCAPE2.0: loop for ever.
      static const unsigned char kLoop[3] = {1, 0, 0};
      check(EGifPutExtensionLeader(gif, APPLICATION_EXT_FUNC_CODE), gif, "loop");
      check(EGifPutExtensionBlock(gif, 11, "NETSCAPE2.0"), gif, "loop");
      check(EGifPutExtensionBlock(gif, 3, kLoop), gif, "loop");
      check(EGifPutExtensionTrailer(gif), gif, "loop");
    }
    if (!in.comment.empty()) check(EGifPutComment(gif, in.comment.c_str()), gif, "comment");
    for (const GifFrameToWrite& f : in.frames) {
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
      int placed = EGifPutImageDesc(gif, f.left, f.top, f.width, f.height, f.interlace, lmap);
      GifFreeMapObject(lmap);
      check(placed, gif, "image");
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
  } catch (...) {
    GifFreeMapObject(gmap);
    EGifCloseFile(gif, &error);
    throw;
  }
  GifFreeMapObject(gmap);
  if (EGifCloseFile(gif, &error) != GIF_OK) throw GifWriteError("EGifCloseFile failed");
  return out;
}

}  // namespace picture
