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
    // A code size unlike the one the data was written with: PIL calls the
    // stream broken, chafa draws nothing.
    {"code_size_unlike_its_data", [](auto& b) { b[kFirstImage + 10] = 12; }, "damaged picture data"},
    // Past LZW's 12 bits: PIL and chafa refuse it too.
    {"bad_code_size", [](auto& b) { b[kFirstImage + 10] = 13; }, "bad code size"},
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

namespace {

// --- Files other viewers show ---------------------------------------------

// One picture of `w` x `h` whose LZW data sends every pixel as a plain code
// of the given minimum code size (a clear code before the table would grow
// the codes), after `extensions`: what some encoders write.
std::vector<uint8_t> plain_coded_gif(int w, int h, const std::vector<uint8_t>& pixels, int code_size,
                                     const std::vector<uint8_t>& extensions = {}) {
  std::vector<uint8_t> out = {'G', 'I', 'F', '8', '9', 'a', static_cast<uint8_t>(w), static_cast<uint8_t>(w >> 8),
                              static_cast<uint8_t>(h), static_cast<uint8_t>(h >> 8), 0x83, 0, 0};
  for (int i = 0; i < 16; ++i) out.insert(out.end(), {static_cast<uint8_t>(i * 16), static_cast<uint8_t>(i * 5), 200});
  out.insert(out.end(), extensions.begin(), extensions.end());
  out.insert(out.end(), {0x2C, 0, 0, 0, 0, static_cast<uint8_t>(w), static_cast<uint8_t>(w >> 8),
                         static_cast<uint8_t>(h), static_cast<uint8_t>(h >> 8), 0, static_cast<uint8_t>(code_size)});
  const int clear = 1 << code_size, width = code_size + 1;
  std::vector<int> codes = {clear};
  int next = clear + 2;
  for (std::size_t i = 0; i < pixels.size(); ++i) {
    codes.push_back(pixels[i]);
    if (codes.size() > 2 && codes[codes.size() - 2] != clear) ++next;
    if (next >= (1 << width) - 1) {
      codes.push_back(clear);
      next = clear + 2;
    }
  }
  codes.push_back(clear + 1);
  std::vector<uint8_t> packed;
  uint32_t acc = 0;
  int bits = 0;
  for (int c : codes) {
    acc |= static_cast<uint32_t>(c) << bits;
    for (bits += width; bits >= 8; bits -= 8, acc >>= 8) packed.push_back(static_cast<uint8_t>(acc));
  }
  if (bits > 0) packed.push_back(static_cast<uint8_t>(acc));
  for (std::size_t at = 0; at < packed.size(); at += 255) {
    const std::size_t n = std::min<std::size_t>(255, packed.size() - at);
    out.push_back(static_cast<uint8_t>(n));
    out.insert(out.end(), packed.begin() + static_cast<long>(at), packed.begin() + static_cast<long>(at + n));
  }
  out.insert(out.end(), {0, 0x3B});
  return out;
}

// PIL's pixels of a GIF file (Debian's python3-pil), as palette indexes.
std::string pil_pixels(const std::string& path) {
  const std::string command = "/usr/bin/python3 -c 'import sys; from PIL import Image; im = Image.open(sys.argv[1]); "
                              "im.load(); print(\",\".join(map(str, im.getdata())))' '" + path + "' 2>&1";
  std::string out;
  if (FILE* p = popen(command.c_str(), "r")) {
    char buf[4096];
    std::size_t n;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
    pclose(p);
  }
  while (!out.empty() && out.back() == '\n') out.pop_back();
  return out;
}

struct ShownGif {
  const char* name;
  int code_size;
  std::vector<uint8_t> extensions;
};

TEST(GifOthersShow, CodeSizesPastEightAndEmptyExtensionsAreShown) {
  const int w = 21, h = 7;
  std::vector<uint8_t> pixels(w * h);
  for (int i = 0; i < w * h; ++i) pixels[i] = static_cast<uint8_t>((i * 7 + i / w) % 16);
  const ShownGif cases[] = {
      // The minimum code sizes other encoders write for 16 colours.
      {"code_size_9", 9, {}},
      {"code_size_10", 10, {}},
      {"code_size_11", 11, {}},
      {"code_size_12", 12, {}},
      {"code_size_4", 4, {}},
      // A comment with no data at all, only its terminator: giflib's
      // DGifSlurp then reads the next block's introducer as data ("Wrong
      // record type detected").
      {"empty_comment", 4, {0x21, 0xFE, 0x00}},
      {"empty_comment_then_one", 9, {0x21, 0xFE, 0x00, 0x21, 0xFE, 0x01, 'x', 0x00}},
  };
  const std::string dir = testing::TempDir();
  std::string want;
  for (uint8_t p : pixels) want += (want.empty() ? "" : ",") + std::to_string(p);
  for (const ShownGif& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<uint8_t> bytes = plain_coded_gif(w, h, pixels, c.code_size, c.extensions);
    const std::string path = dir + "/pack-" + c.name + ".gif";
    {
      std::FILE* f = std::fopen(path.c_str(), "wb");
      ASSERT_NE(f, nullptr);
      std::fwrite(bytes.data(), 1, bytes.size(), f);
      std::fclose(f);
    }
    EXPECT_EQ(pil_pixels(path), want) << "PIL shows it";
    GifPicture g;
    std::string error;
    ASSERT_TRUE(g.open(bytes, error)) << error;
    ASSERT_TRUE(g.next_frame());
    for (int i = 0; i < w * h; ++i) {
      const uint8_t* px = g.canvas().at(i % w, i / w);
      ASSERT_EQ(px[0], pixels[i] * 16) << "pixel " << i;
      ASSERT_EQ(px[1], pixels[i] * 5) << "pixel " << i;
    }
    std::remove(path.c_str());
  }
}

// Only the first frame is decoded before it shows: a damaged later one
// ends the animation there, the frames before it play.
TEST(GifOthersShow, ADamagedLaterFrameEndsTheAnimationBeforeIt) {
  std::vector<FrameToWrite> frames = {frame_at(0, 0, 20, 10, 16, 0), frame_at(2, 2, 10, 6, 16, 3),
                                      frame_at(1, 1, 12, 6, 16, 5)};
  std::vector<uint8_t> bytes = gif_test::write_gif(20, 10, gif_test::test_palette(16, 1), 0, frames);
  // The third picture's first data sub-block, all ones: codes past the table.
  std::size_t third = 0;
  for (std::size_t i = bytes.size() - 2, seen = 0; i > 13; --i)
    if (bytes[i] == 0x2C && bytes[i - 1] == 0x00 && ++seen == 1) { third = i; break; }
  ASSERT_GT(third, 0u);
  for (std::size_t i = third + 12; i < third + 24 && i < bytes.size() - 2; ++i) bytes[i] = 0xFF;
  GifPicture g;
  std::string error;
  ASSERT_TRUE(g.open(bytes, error)) << error;
  EXPECT_EQ(g.frame_count(), 3) << "as the file says, until the third is decoded";
  EXPECT_TRUE(g.next_frame());
  EXPECT_TRUE(g.next_frame());
  EXPECT_FALSE(g.next_frame());
  EXPECT_EQ(g.frame_count(), 2);
  g.rewind();
  EXPECT_TRUE(g.next_frame()) << "the two play again";
}

}  // namespace
