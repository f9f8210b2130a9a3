// Writing GIF89a files with giflib's encoder (EGif*).
#include "gif_writer.h"

#include <gif_lib.h>

#include <memory>

namespace images {

namespace {
[[noreturn]] void fail(const std::string& path, int code) {
  const char* msg = GifErrorString(code);
  throw GifError(path + ": " + (msg ? msg : "GIF error"));
}
}  // namespace

void write_gif(const std::string& path, const GifPicture& picture) {
  if (picture.frames.empty()) throw GifError(path + ": no frames");
  int width = picture.frames[0].image.width(), height = picture.frames[0].image.height();
  int error = 0;
  GifFileType* gif = EGifOpenFileName(path.c_str(), false, &error);
  if (!gif) fail(path, error);
  auto close = [&](bool ok) {
    int e = 0;
    if (EGifCloseFile(gif, &e) != GIF_OK && ok) fail(path, e);
  };
  try {
    GifColorType colours[256];
    for (int i = 0; i < 256; ++i)
      colours[i] = {picture.palette[i].r, picture.palette[i].g, picture.palette[i].b};
    std::unique_ptr<ColorMapObject, void (*)(ColorMapObject*)> map(GifMakeMapObject(256, colours),
                                                                  GifFreeMapObject);
    EGifSetGifVersion(gif, true);
    if (EGifPutScreenDesc(gif, width, height, 8, 0, map.get()) != GIF_OK) fail(path, gif->Error);
    bool animated = picture.frames.size() > 1;
    if (animated) {
      // NETSCAPE2.0: loop for ever.
      static const unsigned char kLoop[3] = {1, 0, 0};
      if (EGifPutExtensionLeader(gif, APPLICATION_EXT_FUNC_CODE) != GIF_OK ||
          EGifPutExtensionBlock(gif, 11, "NETSCAPE2.0") != GIF_OK ||
          EGifPutExtensionBlock(gif, 3, kLoop) != GIF_OK || EGifPutExtensionTrailer(gif) != GIF_OK)
        fail(path, gif->Error);
    }
    if (!picture.comment.empty() && EGifPutComment(gif, picture.comment.c_str()) != GIF_OK)
      fail(path, gif->Error);
    for (const GifFrame& f : picture.frames) {
      if (f.image.width() != width || f.image.height() != height) throw GifError(path + ": frame sizes differ");
      if (animated) {
        GraphicsControlBlock gcb{};
        gcb.DisposalMode = DISPOSE_DO_NOT;
        gcb.DelayTime = f.delay_cs;
        gcb.TransparentColor = NO_TRANSPARENT_COLOR;
        GifByteType ext[4];
        EGifGCBToExtension(&gcb, ext);
        if (EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, 4, ext) != GIF_OK) fail(path, gif->Error);
      }
      if (EGifPutImageDesc(gif, 0, 0, width, height, false, nullptr) != GIF_OK) fail(path, gif->Error);
      for (int y = 0; y < height; ++y) {
        auto* row = const_cast<GifPixelType*>(f.image.pixels().data() + size_t(y) * width);
        if (EGifPutLine(gif, row, width) != GIF_OK) fail(path, gif->Error);
      }
    }
  } catch (...) {
    close(false);
    throw;
  }
  close(true);
}

}  // namespace images
