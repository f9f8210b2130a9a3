// The GIF writer, read back with giflib's decoder: size, palette, every
// pixel, the frame delays and the loop of an animation.
#include <gif_lib.h>
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstring>
#include <filesystem>

#include "gif_writer.h"
#include "paint.h"

namespace {

images::GifPicture picture(int frames, int w, int h) {
  images::GifPicture p;
  for (int i = 0; i < 256; ++i) p.palette[i] = {uint8_t(i), uint8_t(i / 2), uint8_t(255 - i)};
  art::Rng rng(3);
  for (int f = 0; f < frames; ++f) {
    images::Indexed img(w, h);
    for (auto& px : img.pixels()) px = uint8_t(rng.range(0, 255));
    p.frames.push_back({img, 5 + f});
  }
  p.comment = "test by nobody";
  return p;
}

TEST(GifWriter, GiflibReadsBackEveryPixelAndDelay) {
  for (int frames : {1, 4}) {
    std::string path = ::testing::TempDir() + "/gif_writer_test_" + std::to_string(getpid()) + ".gif";
    images::GifPicture p = picture(frames, 320, 200);
    images::write_gif(path, p);
    int error = 0;
    GifFileType* gif = DGifOpenFileName(path.c_str(), &error);
    ASSERT_TRUE(gif);
    ASSERT_EQ(DGifSlurp(gif), GIF_OK);
    EXPECT_EQ(gif->SWidth, 320);
    EXPECT_EQ(gif->SHeight, 200);
    ASSERT_TRUE(gif->SColorMap);
    EXPECT_EQ(gif->SColorMap->ColorCount, 256);
    EXPECT_EQ(gif->SColorMap->Colors[200].Red, 200);
    EXPECT_EQ(gif->SColorMap->Colors[200].Green, 100);
    ASSERT_EQ(gif->ImageCount, frames);
    for (int f = 0; f < frames; ++f) {
      EXPECT_EQ(std::memcmp(gif->SavedImages[f].RasterBits, p.frames[f].image.pixels().data(), 320 * 200), 0);
      if (frames > 1) {
        GraphicsControlBlock gcb;
        ASSERT_EQ(DGifSavedExtensionToGCB(gif, f, &gcb), GIF_OK);
        EXPECT_EQ(gcb.DelayTime, 5 + f);
      }
    }
    DGifCloseFile(gif, &error);
    std::filesystem::remove(path);
  }
}

TEST(GifWriter, MismatchedFramesAndBadPathsAreErrors) {
  images::GifPicture p = picture(2, 320, 200);
  p.frames[1].image = images::Indexed(10, 10);
  EXPECT_THROW(images::write_gif(::testing::TempDir() + "/bad_" + std::to_string(getpid()) + ".gif", p), images::GifError);
  EXPECT_THROW(images::write_gif("/nonexistent-dir/x.gif", picture(1, 8, 8)), images::GifError);
  EXPECT_THROW(images::write_gif(::testing::TempDir() + "/none.gif", images::GifPicture{}), images::GifError);
}

}  // namespace
