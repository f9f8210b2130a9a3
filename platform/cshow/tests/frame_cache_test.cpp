// The frames of a looping animation are drawn once: a frame number that
// comes round again is sent as it was first drawn, and a new picture (or a
// new place on the screen) starts afresh.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <functional>
#include <string>

#include "common/console/console.h"
#include "picture_screen.h"

namespace {

picture::RgbaFrame solid(uint8_t r, uint8_t g, uint8_t b) {
  picture::RgbaFrame f;
  f.resize(64, 48);
  for (std::size_t i = 0; i < f.pixels.size(); i += 4) {
    f.pixels[i] = r;
    f.pixels[i + 1] = g;
    f.pixels[i + 2] = b;
    f.pixels[i + 3] = 255;
  }
  return f;
}

// What the console sends to the terminal (standard output) while `run` runs.
std::string sent_by(const std::function<void()>& run) {
  console::flush();
  std::fflush(stdout);
  FILE* capture = std::tmpfile();
  int saved = dup(1);
  dup2(fileno(capture), 1);
  run();
  console::flush();
  dup2(saved, 1);
  close(saved);
  std::string out;
  std::rewind(capture);
  char buf[4096];
  for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, capture)) > 0;) out.append(buf, n);
  std::fclose(capture);
  return out;
}

TEST(FrameCache, AFrameComesRoundAsFirstDrawnAndANewPictureStartsAfresh) {
  unsetenv("PACK_CONSOLE");
  const auto red = solid(200, 0, 0), blue = solid(0, 0, 200), green = solid(0, 200, 0);
  picture::PictureScreen screen(picture::GraphicsMode::Symbols);
  sent_by([&] { screen.show(red); });
  const std::string red0 = sent_by([&] { screen.update_frame(red, 0); });
  const std::string blue1 = sent_by([&] { screen.update_frame(blue, 1); });
  ASSERT_FALSE(red0.empty());
  EXPECT_NE(red0, blue1);
  // Frame 0 again: the bytes first drawn for it, not drawn anew.
  EXPECT_EQ(sent_by([&] { screen.update_frame(green, 0); }), red0);
  EXPECT_EQ(sent_by([&] { screen.update_frame(blue, 1); }), blue1);
  // A new picture: its frame 0 is its own.
  sent_by([&] { screen.show(green); });
  const std::string green0 = sent_by([&] { screen.update_frame(green, 0); });
  EXPECT_NE(green0, red0);
  EXPECT_EQ(green0, sent_by([&] { screen.update(green); }));
}

}  // namespace
