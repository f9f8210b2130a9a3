// GIF decoding and frame composition checked against FFmpeg's decoder: the
// corpus pictures and GIFs made here with interlacing, local palettes,
// transparency and every disposal; damaged files give a message.
#include "gif_picture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "ffmpeg_peer.h"
#include "gif_writer.h"

using picture::GifPicture;

namespace {

// FFmpeg's frames of a file, compared with ours; pixels that are fully
// transparent in both count as equal whatever colour they carry.
void expect_frames_equal_ffmpeg(const std::string& path, int frames_to_compare) {
  GifPicture g;
  std::string error;
  ASSERT_TRUE(g.load(path, error)) << path << ": " << error;
  std::vector<uint8_t> theirs;
  ASSERT_TRUE(peer::ffmpeg_decode(path, "rgba", theirs, frames_to_compare)) << "ffmpeg failed on " << path;
  const std::size_t frame_bytes = static_cast<std::size_t>(g.width()) * g.height() * 4;
  ASSERT_EQ(theirs.size(), frame_bytes * frames_to_compare) << path;
  for (int f = 0; f < frames_to_compare; ++f) {
    ASSERT_TRUE(g.next_frame()) << "frame " << f + 1;
    const std::vector<uint8_t>& ours = g.canvas().pixels;
    for (std::size_t i = 0; i < frame_bytes; i += 4) {
      const uint8_t* a = &ours[i];
      const uint8_t* b = &theirs[f * frame_bytes + i];
      const bool same = (a[3] == 0 && b[3] == 0) || std::equal(a, a + 4, b);
      if (!same) {
        const std::size_t px = i / 4;
        ADD_FAILURE() << path << ": frame " << f + 1 << " differs at (" << px % g.width() << ","
                      << px / g.width() << "): ours " << int(a[0]) << "," << int(a[1]) << ","
                      << int(a[2]) << "," << int(a[3]) << " FFmpeg's " << int(b[0]) << ","
                      << int(b[1]) << "," << int(b[2]) << "," << int(b[3]);
        return;
      }
    }
  }
}

std::vector<std::string> corpus_gifs() {
  std::vector<std::string> files;
  for (const auto& e : std::filesystem::directory_iterator(PACK_CORPUS_DIR "/gif"))
    if (e.path().extension() == ".gif") files.push_back(e.path().string());
  std::sort(files.begin(), files.end());
  return files;
}

TEST(GifCorpus, FirstFrameOfEveryCorpusGifEqualsFfmpeg) {
  const auto files = corpus_gifs();
  ASSERT_GE(files.size(), 4u);
  for (const std::string& f : files) expect_frames_equal_ffmpeg(f, 1);
}

TEST(GifCorpus, EveryFrameOfTheAnimatedCorpusGifEqualsFfmpeg) {
  const std::string chi = PACK_CORPUS_DIR "/gif/chi.gif";
  GifPicture g;
  std::string error;
  ASSERT_TRUE(g.load(chi, error)) << error;
  ASSERT_EQ(g.frame_count(), 31);
  EXPECT_EQ(g.delay_ms(0), 100);
  expect_frames_equal_ffmpeg(chi, 31);
}

TEST(GifCorpus, ListFiguresComeFromTheFile) {
  struct Expect { const char* name; int w, h, colours, frames; };
  const Expect table[] = {
      {"chi.gif", 320, 240, 256, 31},
      {"hopper.gif", 128, 128, 256, 1},
      {"test.colors.gif", 807, 606, 16, 1},
      {"text_mono.gif", 100, 30, 256, 1},
  };
  for (const Expect& e : table) {
    GifPicture g;
    std::string error;
    ASSERT_TRUE(g.load(std::string(PACK_CORPUS_DIR "/gif/") + e.name, error)) << error;
    EXPECT_EQ(g.width(), e.w) << e.name;
    EXPECT_EQ(g.height(), e.h) << e.name;
    EXPECT_EQ(g.info().colours, e.colours) << e.name;
    EXPECT_EQ(g.frame_count(), e.frames) << e.name;
  }
}

// --- GIFs made here ------------------------------------------------------

using gif_test::FrameToWrite;

std::vector<uint8_t> pattern(int w, int h, int colours, int seed) {
  std::vector<uint8_t> p(static_cast<std::size_t>(w) * h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) p[static_cast<std::size_t>(y) * w + x] = static_cast<uint8_t>((x / 3 + y * 2 + seed) % colours);
  return p;
}

FrameToWrite frame_at(int left, int top, int w, int h, int colours, int seed) {
  FrameToWrite f;
  f.left = left;
  f.top = top;
  f.width = w;
  f.height = h;
  f.indexes = pattern(w, h, colours, seed);
  return f;
}

struct MadeGif {
  const char* name;
  std::function<std::vector<uint8_t>()> make;
  int frames;
};

const MadeGif kMadeGifs[] = {
    {"interlaced", [] {
       auto f = frame_at(0, 0, 37, 29, 16, 1);
       f.interlace = true;
       return gif_test::write_gif(37, 29, gif_test::test_palette(16, 1), 0, {f});
     }, 1},
    {"local_palettes", [] {
       auto a = frame_at(0, 0, 40, 30, 8, 0);
       auto b = frame_at(0, 0, 40, 30, 32, 3);
       b.palette = gif_test::test_palette(32, 9);
       auto c = frame_at(5, 5, 20, 10, 4, 2);
       c.palette = gif_test::test_palette(4, 77);
       c.interlace = true;
       return gif_test::write_gif(40, 30, gif_test::test_palette(8, 2), 0, {a, b, c});
     }, 3},
    {"no_global_palette", [] {
       auto a = frame_at(0, 0, 24, 16, 16, 0);
       a.palette = gif_test::test_palette(16, 5);
       auto b = frame_at(4, 4, 8, 8, 2, 1);
       b.palette = gif_test::test_palette(2, 50);
       return gif_test::write_gif(24, 16, {}, 0, {a, b});
     }, 2},
    {"transparency_keeps_what_is_under", [] {
       auto a = frame_at(0, 0, 32, 32, 16, 0);
       auto b = frame_at(8, 8, 16, 16, 16, 5);
       b.transparent = 3;
       auto c = frame_at(0, 0, 32, 32, 16, 9);
       c.transparent = 0;
       return gif_test::write_gif(32, 32, gif_test::test_palette(16, 4), 0, {a, b, c});
     }, 3},
    {"disposal_to_background", [] {
       auto a = frame_at(0, 0, 30, 20, 16, 0);
       a.transparent = 15;
       a.disposal = 1;
       auto b = frame_at(5, 3, 10, 10, 16, 4);
       b.disposal = 2;
       b.transparent = 15;
       auto c = frame_at(12, 6, 10, 8, 16, 7);
       c.transparent = 15;
       return gif_test::write_gif(30, 20, gif_test::test_palette(16, 6), 15, {a, b, c});
     }, 3},
    {"disposal_to_previous", [] {
       auto a = frame_at(0, 0, 30, 20, 16, 0);
       auto b = frame_at(2, 2, 12, 12, 16, 4);
       b.disposal = 3;
       auto c = frame_at(8, 6, 12, 10, 16, 8);
       c.disposal = 3;
       c.transparent = 2;
       auto d = frame_at(20, 10, 6, 6, 16, 1);
       return gif_test::write_gif(30, 20, gif_test::test_palette(16, 8), 0, {a, b, c, d});
     }, 4},
    {"frame_smaller_than_screen", [] {
       auto a = frame_at(10, 5, 12, 6, 4, 0);
       auto b = frame_at(0, 0, 4, 4, 4, 1);
       return gif_test::write_gif(30, 20, gif_test::test_palette(4, 3), 0, {a, b});
     }, 2},
    {"background_index_not_zero", [] {
       auto a = frame_at(10, 5, 12, 6, 8, 0);
       auto b = frame_at(0, 0, 4, 4, 8, 1);
       return gif_test::write_gif(30, 20, gif_test::test_palette(8, 3), 5, {a, b});
     }, 2},
    {"small_transparent_first_frame", [] {
       auto a = frame_at(10, 5, 12, 6, 8, 0);
       a.transparent = 2;
       auto b = frame_at(0, 0, 4, 4, 8, 1);
       return gif_test::write_gif(30, 20, gif_test::test_palette(8, 3), 5, {a, b});
     }, 2},
    {"disposal_to_background_opaque_frames", [] {
       auto a = frame_at(0, 0, 30, 20, 8, 0);
       auto b = frame_at(5, 3, 10, 10, 8, 4);
       b.disposal = 2;
       auto c = frame_at(12, 6, 10, 8, 8, 7);
       c.disposal = 2;
       c.transparent = 1;
       auto d = frame_at(0, 0, 3, 3, 8, 7);
       return gif_test::write_gif(30, 20, gif_test::test_palette(8, 6), 5, {a, b, c, d});
     }, 4},
    {"background_index_past_table", [] {
       auto a = frame_at(10, 5, 12, 6, 4, 0);
       return gif_test::write_gif(30, 20, gif_test::test_palette(4, 3), 9, {a});
     }, 1},
};

class MadeGifs : public testing::TestWithParam<MadeGif> {};

TEST_P(MadeGifs, EveryFrameEqualsFfmpeg) {
  const MadeGif& c = GetParam();
  const std::string path = peer::write_scratch(std::string(c.name) + ".gif", c.make());
  expect_frames_equal_ffmpeg(path, c.frames);
}

INSTANTIATE_TEST_SUITE_P(Gif, MadeGifs, testing::ValuesIn(kMadeGifs),
                         [](const auto& param_info) { return std::string(param_info.param.name); });

TEST(GifMade, AnAnimationRewindsToItsFirstFrame) {
  auto a = frame_at(0, 0, 16, 16, 4, 0);
  auto b = frame_at(4, 4, 8, 8, 4, 2);
  GifPicture g;
  std::string error;
  ASSERT_TRUE(g.open(gif_test::write_gif(16, 16, gif_test::test_palette(4, 0), 0, {a, b}), error)) << error;
  ASSERT_TRUE(g.next_frame());
  const auto first = g.canvas().pixels;
  ASSERT_TRUE(g.next_frame());
  EXPECT_NE(g.canvas().pixels, first);
  EXPECT_FALSE(g.next_frame());
  g.rewind();
  ASSERT_TRUE(g.next_frame());
  EXPECT_EQ(g.canvas().pixels, first);
}

TEST(GifMade, DelaysOfNoneOrOneHundredthShowForATenthOfASecond) {
  std::vector<FrameToWrite> frames;
  for (int d : {0, 1, 2, 50}) {
    frames.push_back(frame_at(0, 0, 4, 4, 2, d));
    frames.back().delay_cs = d;
  }
  frames.push_back(frame_at(0, 0, 4, 4, 2, 0));
  frames.back().control_block = false;
  GifPicture g;
  std::string error;
  ASSERT_TRUE(g.open(gif_test::write_gif(4, 4, gif_test::test_palette(2, 0), 0, frames), error)) << error;
  EXPECT_EQ(g.delay_ms(0), 100);
  EXPECT_EQ(g.delay_ms(1), 100);
  EXPECT_EQ(g.delay_ms(2), 20);
  EXPECT_EQ(g.delay_ms(3), 500);
  EXPECT_EQ(g.delay_ms(4), 100);
}

// --- Damaged files ---------------------------------------------------------

std::vector<uint8_t> sample_gif() {
  auto a = frame_at(0, 0, 20, 10, 16, 0);
  auto b = frame_at(2, 2, 10, 6, 16, 3);
  b.palette = gif_test::test_palette(16, 2);
  return gif_test::write_gif(20, 10, gif_test::test_palette(16, 1), 0, {a, b});
}

// Offsets in the sample: screen 13 bytes and a 48-byte table, then the
// graphics control block (8), then the first image descriptor.
constexpr std::size_t kFirstImage = 13 + 48 + 8;

struct GifDamage {
  const char* name;
  std::function<void(std::vector<uint8_t>&)> damage;
  const char* message;  // empty: the file is still fine
};

void put16_at(std::vector<uint8_t>& b, std::size_t at, uint16_t v) {
  b[at] = static_cast<uint8_t>(v);
  b[at + 1] = static_cast<uint8_t>(v >> 8);
}

const GifDamage kGifDamage[] = {
    {"empty", [](auto& b) { b.clear(); }, "not a GIF picture"},
    {"not_a_gif", [](auto& b) { b[0] = 'P'; }, "not a GIF picture"},
    {"cut_in_screen_descriptor", [](auto& b) { b.resize(9); }, "truncated file (in the screen descriptor)"},
    {"cut_in_colour_table", [](auto& b) { b.resize(30); }, "truncated file (in the colour table)"},
    {"cut_in_image_data", [](auto& b) { b.resize(kFirstImage + 30); }, "truncated file (in the data of picture 1)"},
    {"zero_screen", [](auto& b) { put16_at(b, 6, 0); }, "has no size"},
    {"huge_screen", [](auto& b) { put16_at(b, 6, 65535); put16_at(b, 8, 65535); }, "too large (65535x65535)"},
    {"image_claims_huge_size",
     [](auto& b) { put16_at(b, kFirstImage + 5, 60000); put16_at(b, kFirstImage + 7, 60000); },
     "picture 1 claims 60000x60000"},
    {"image_of_no_size", [](auto& b) { put16_at(b, kFirstImage + 5, 0); }, "picture 1 has no size"},
    {"no_colour_table", [](auto& b) {
       b[10] &= 0x7F;  // the global table is declared away; its bytes become a stray block
     }, "unknown block before the first picture"},
    {"bad_code_size", [](auto& b) { b[kFirstImage + 10] = 12; }, "bad code size"},
    {"no_pictures", [](auto& b) { b.resize(13 + 48); b.push_back(0x3B); }, "holds no picture"},
    {"damaged_lzw_data", [](auto& b) {
       for (std::size_t i = kFirstImage + 12; i < kFirstImage + 40; ++i) b[i] = 0xFF;
     }, "damaged picture data"},
    {"no_trailer", [](auto& b) { b.pop_back(); }, ""},
    {"stray_bytes_after_last_picture", [](auto& b) { b.back() = 0x99; b.push_back(1); }, ""},
};

class DamagedGif : public testing::TestWithParam<GifDamage> {};

TEST_P(DamagedGif, GivesAMessageNotACrash) {
  const GifDamage& c = GetParam();
  auto bytes = sample_gif();
  c.damage(bytes);
  GifPicture g;
  std::string error;
  const bool ok = g.open(bytes, error);
  if (*c.message == '\0') {
    ASSERT_TRUE(ok) << error;
    EXPECT_EQ(g.frame_count(), 2);
    EXPECT_TRUE(g.next_frame());
  } else {
    ASSERT_FALSE(ok);
    EXPECT_NE(error.find(c.message), std::string::npos) << "message: " << error;
    EXPECT_FALSE(g.next_frame());
  }
}

INSTANTIATE_TEST_SUITE_P(Gif, DamagedGif, testing::ValuesIn(kGifDamage),
                         [](const auto& param_info) { return std::string(param_info.param.name); });

TEST(GifDamage, EveryTruncationIsRefusedOrWhole) {
  const auto whole = sample_gif();
  for (std::size_t n = 0; n + 1 < whole.size(); ++n) {
    std::vector<uint8_t> cut(whole.begin(), whole.begin() + n);
    GifPicture g;
    std::string error;
    if (g.open(cut, error)) {
      // Only a cut right after a whole picture is playable.
      EXPECT_GE(g.frame_count(), 1) << "cut at " << n;
      while (g.next_frame()) {}
    } else {
      EXPECT_FALSE(error.empty()) << "cut at " << n;
    }
  }
}

}  // namespace
