// FLI/FLC decoding checked frame by frame against FFmpeg's decoder, on the
// corpus animation and on files made here with every chunk type; and the
// damaged files that must give a message instead of a crash.
#include "fli_decoder.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>

#include "ffmpeg_peer.h"
#include "flic_writer.h"

using picture::FliAnimation;
using Step = FliAnimation::Step;

namespace {

const char* kCorpusFli = PACK_CORPUS_DIR "/fli/a.fli";

// Every frame ours decodes, as RGB, one after the other.
std::vector<uint8_t> decode_all(FliAnimation& a, int& frames, std::string& error) {
  std::vector<uint8_t> all, rgb;
  frames = 0;
  for (;;) {
    Step s = a.next(error);
    if (s != Step::Frame) {
      if (s == Step::End) error.clear();
      break;
    }
    a.to_rgb(rgb);
    all.insert(all.end(), rgb.begin(), rgb.end());
    ++frames;
  }
  return all;
}

// Compares ours with FFmpeg frame by frame and names the first frame that
// differs. FFmpeg drops the last-byte opcode of the word delta (the last
// pixel of a line of odd width); `but_last_column` leaves that column out.
void expect_same_as_ffmpeg(const std::string& path, int expected_frames, bool but_last_column = false) {
  FliAnimation a;
  std::string error;
  ASSERT_TRUE(a.load(path, error)) << error;
  int frames = 0;
  std::vector<uint8_t> ours = decode_all(a, frames, error);
  EXPECT_EQ(error, "");
  EXPECT_EQ(frames, expected_frames);
  std::vector<uint8_t> theirs;
  ASSERT_TRUE(peer::ffmpeg_decode(path, "rgb24", theirs)) << "ffmpeg could not decode " << path;
  const std::size_t frame_bytes = static_cast<std::size_t>(a.width()) * a.height() * 3;
  ASSERT_EQ(theirs.size() % frame_bytes, 0u);
  EXPECT_EQ(theirs.size() / frame_bytes, static_cast<std::size_t>(frames));
  if (but_last_column) {
    const std::size_t w = a.width();
    for (std::size_t p = (w - 1) * 3; p < std::min(ours.size(), theirs.size()); p += w * 3)
      for (int k = 0; k < 3; ++k) theirs[p + k] = ours[p + k];
  }
  for (std::size_t f = 0; f * frame_bytes < std::min(ours.size(), theirs.size()); ++f) {
    if (std::memcmp(&ours[f * frame_bytes], &theirs[f * frame_bytes], frame_bytes) != 0) {
      ADD_FAILURE() << path << ": frame " << f + 1 << " differs from FFmpeg's";
      return;
    }
  }
}

TEST(FliCorpus, EveryFrameOfTheCorpusAnimationEqualsFfmpeg) {
  FliAnimation a;
  std::string error;
  ASSERT_TRUE(a.load(kCorpusFli, error)) << error;
  EXPECT_EQ(a.width(), 320);
  EXPECT_EQ(a.height(), 200);
  EXPECT_FALSE(a.is_flc());
  EXPECT_EQ(a.frame_count(), 384);
  EXPECT_EQ(a.delay_us(), 71428);  // 5/70 s
  expect_same_as_ffmpeg(kCorpusFli, 385);  // 384 frames and the ring frame
}

// --- Files made here -----------------------------------------------------

using flic_test::Coding;
using flic_test::FrameToWrite;
using flic_test::Palette;

// Frames with runs, noise and a moving block, so every coder has both
// repeated and literal data, and a palette that changes now and then.
std::vector<FrameToWrite> make_frames(int w, int h, const std::vector<Coding>& codings, bool six_bit) {
  std::vector<FrameToWrite> frames;
  uint32_t noise = 12345;
  for (std::size_t i = 0; i < codings.size(); ++i) {
    FrameToWrite f;
    f.coding = codings[i];
    f.palette = six_bit ? flic_test::six_bit_palette(i / 3) : flic_test::eight_bit_palette(i / 2);
    f.pixels.assign(static_cast<std::size_t>(w) * h, 0);
    if (f.coding != Coding::Black) {
      for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
          uint8_t v = static_cast<uint8_t>((x / 8 + y / 4) & 15);
          if (y % 7 == 3 && x > w / 3 && x < w / 2) {
            noise = noise * 1103515245 + 12345;
            v = static_cast<uint8_t>(noise >> 24);
          }
          const int bx = static_cast<int>(i * 5) % (w > 10 ? w - 10 : 1);
          if (x >= bx && x < bx + 10 && y >= h / 3 && y < h / 3 + 6) v = static_cast<uint8_t>(200 + i);
          if ((x * 3 + y * 5 + static_cast<int>(i)) % 97 == 0) v = static_cast<uint8_t>(100 + i);
          f.pixels[static_cast<std::size_t>(y) * w + x] = v;
        }
      // The last column changes too, so odd widths use the last-byte opcode.
      for (int y = 0; y < h; y += 3) f.pixels[static_cast<std::size_t>(y) * w + w - 1] = static_cast<uint8_t>(i * 9);
    }
    frames.push_back(f);
  }
  return frames;
}

struct MadeCase {
  const char* name;
  bool flc;
  int width, height;
  std::vector<Coding> codings;
  bool ring, prefix;
  bool odd_width = false;  // FFmpeg loses the last column (see above)
};

const MadeCase kMadeCases[] = {
    {"flc_every_chunk_type", true, 64, 48,
     {Coding::Copy, Coding::DeltaFlc, Coding::DeltaFlc, Coding::Black, Coding::ByteRun,
      Coding::DeltaFli, Coding::DeltaFlc, Coding::Copy},
     true, false},
    {"fli_classic", false, 320, 200,
     {Coding::ByteRun, Coding::DeltaFli, Coding::DeltaFli, Coding::DeltaFli, Coding::Copy,
      Coding::DeltaFli, Coding::Black, Coding::DeltaFli},
     true, false},
    {"flc_wide_with_prefix", true, 640, 40,
     {Coding::ByteRun, Coding::DeltaFlc, Coding::DeltaFli, Coding::ByteRun, Coding::DeltaFlc},
     false, true},
    {"flc_tall_narrow", true, 16, 300,
     {Coding::ByteRun, Coding::DeltaFlc, Coding::DeltaFlc, Coding::DeltaFli}, true, false},
    {"flc_odd_width", true, 33, 20,
     {Coding::ByteRun, Coding::DeltaFlc, Coding::DeltaFlc, Coding::DeltaFlc}, true, false, true},
};

std::vector<uint8_t> expected_rgb(const FrameToWrite& f) {
  std::vector<uint8_t> rgb;
  for (uint8_t i : f.pixels) {
    rgb.push_back(f.palette[i].r);
    rgb.push_back(f.palette[i].g);
    rgb.push_back(f.palette[i].b);
  }
  return rgb;
}

class MadeFiles : public testing::TestWithParam<MadeCase> {};

TEST_P(MadeFiles, DecodeToTheirFramesAndEqualFfmpeg) {
  const MadeCase& c = GetParam();
  auto frames = make_frames(c.width, c.height, c.codings, !c.flc);
  flic_test::Options options;
  options.flc = c.flc;
  options.ring_frame = c.ring;
  options.prefix_chunk = c.prefix;
  const auto bytes = flic_test::write_flic(c.width, c.height, frames, options);
  const std::string path = peer::write_scratch(std::string(c.name) + (c.flc ? ".flc" : ".fli"), bytes);

  FliAnimation a;
  std::string error;
  ASSERT_TRUE(a.open(bytes, error)) << error;
  EXPECT_EQ(a.is_flc(), c.flc);
  EXPECT_EQ(a.frame_count(), static_cast<int>(frames.size()));
  std::vector<uint8_t> rgb;
  for (std::size_t i = 0; i < frames.size(); ++i) {
    ASSERT_EQ(a.next(error), Step::Frame) << "frame " << i + 1 << ": " << error;
    a.to_rgb(rgb);
    EXPECT_EQ(rgb, expected_rgb(frames[i])) << "frame " << i + 1;
  }
  if (c.ring) {
    ASSERT_EQ(a.next(error), Step::Frame) << error;
    a.to_rgb(rgb);
    EXPECT_EQ(rgb, expected_rgb(frames[0])) << "the ring frame leads back to the first";
  }
  EXPECT_EQ(a.next(error), Step::End) << error;
  expect_same_as_ffmpeg(path, static_cast<int>(frames.size()) + (c.ring ? 1 : 0), c.odd_width);
}

INSTANTIATE_TEST_SUITE_P(Fli, MadeFiles, testing::ValuesIn(kMadeCases),
                         [](const auto& param_info) { return std::string(param_info.param.name); });

// Packets of count 0 are not described by the format. In both deltas they
// only skip, reading nothing more, as FFmpeg reads them; in a run-length
// line such a packet is refused, as FFmpeg refuses it.
std::vector<uint8_t> two_frame_file(const std::vector<uint8_t>& second_chunk) {
  using namespace flic_test;
  const int w = 8, h = 4;
  std::vector<uint8_t> palette;
  put16(palette, 1);
  palette.insert(palette.end(), {0, 0});
  for (int i = 0; i < 256; ++i) palette.insert(palette.end(), {uint8_t(i), uint8_t(255 - i), uint8_t(i * 3)});
  std::vector<uint8_t> base;
  for (int y = 0; y < h; ++y) base.insert(base.end(), {1, 8, static_cast<uint8_t>(0x10 + y)});
  std::vector<uint8_t> file = header(true, 2, w, h, 50);
  for (auto& f : {frame({chunk(picture::kFliColor256, palette), chunk(picture::kFliByteRun, base)}),
                  frame({second_chunk})})
    file.insert(file.end(), f.begin(), f.end());
  for (int i = 0; i < 4; ++i) file[i] = static_cast<uint8_t>(file.size() >> (8 * i));
  return file;
}

TEST(FliMade, ZeroLengthDeltaPacketsOnlySkipAsInFfmpeg) {
  using namespace flic_test;
  std::vector<uint8_t> lc;
  put16(lc, 1);
  put16(lc, 1);
  lc.insert(lc.end(), {2, 1, 0x00, 1, 0xFE, 0x44});  // skip 1, nothing; skip 1, repeat 0x44 twice
  std::vector<uint8_t> ss2;
  put16(ss2, 1);
  put16(ss2, 2);
  ss2.insert(ss2.end(), {2, 0x00, 0, 0x01, 0x99, 0x9A});  // skip 2, nothing; one word
  for (const auto& [name, c] : {std::pair{"zero_lc.flc", chunk(picture::kFliDeltaFli, lc)},
                                std::pair{"zero_ss2.flc", chunk(picture::kFliDeltaFlc, ss2)}}) {
    SCOPED_TRACE(name);
    const auto file = two_frame_file(c);
    FliAnimation a;
    std::string error;
    ASSERT_TRUE(a.open(file, error));
    a.next(error);
    ASSERT_EQ(a.next(error), Step::Frame) << error;
    EXPECT_EQ(a.indexes()[(name[5] == 'l' ? 8 : 0) + 2], name[5] == 'l' ? 0x44 : 0x99);
    expect_same_as_ffmpeg(peer::write_scratch(name, file), 2);
  }
}

TEST(FliMade, ZeroLengthRunIsRefusedAsFfmpegRefusesIt) {
  using namespace flic_test;
  std::vector<uint8_t> brun;
  for (int y = 0; y < 4; ++y) brun.insert(brun.end(), {2, 0x00, 0x04, static_cast<uint8_t>(y + 1), 0xFC, 9, 8, 7, 6});
  const auto file = two_frame_file(chunk(picture::kFliByteRun, brun));
  FliAnimation a;
  std::string error;
  ASSERT_TRUE(a.open(file, error));
  ASSERT_EQ(a.next(error), Step::Frame);
  EXPECT_EQ(a.next(error), Step::Damaged);
  EXPECT_NE(error.find("packet of length 0"), std::string::npos) << error;
  std::vector<uint8_t> theirs;
  peer::ffmpeg_decode(peer::write_scratch("zero_brun.flc", file), "rgb24", theirs);
  EXPECT_EQ(theirs.size(), 8u * 4 * 3) << "FFmpeg gives the first frame only";
}

TEST(FliTiming, DelaysComeFromTheHeaderOrTheFrame) {
  using namespace flic_test;
  auto frames = make_frames(16, 8, {Coding::ByteRun, Coding::DeltaFlc}, true);
  Options fli;
  fli.flc = false;
  fli.speed = 5;
  FliAnimation a;
  std::string error;
  ASSERT_TRUE(a.open(write_flic(16, 8, frames, fli), error)) << error;
  ASSERT_EQ(a.next(error), Step::Frame);
  EXPECT_EQ(a.delay_us(), 71428);  // 5/70 s

  Options flc;
  flc.speed = 40;
  auto bytes = write_flic(16, 8, frames, flc);
  ASSERT_TRUE(a.open(bytes, error)) << error;
  ASSERT_EQ(a.next(error), Step::Frame);
  EXPECT_EQ(a.delay_us(), 40000);
  // The second frame says 250 ms itself (the delay word of its header).
  std::size_t second = 128 + (bytes[128] | bytes[129] << 8 | bytes[130] << 16);
  bytes[second + 8] = 250;
  ASSERT_TRUE(a.open(bytes, error)) << error;
  a.next(error);
  ASSERT_EQ(a.next(error), Step::Frame);
  EXPECT_EQ(a.delay_us(), 250000);
  // No header holds a frame for more than a minute.
  fli.speed = 65535;
  ASSERT_TRUE(a.open(write_flic(16, 8, frames, fli), error)) << error;
  a.next(error);
  EXPECT_EQ(a.delay_us(), 60000000);
}

// --- Damaged files ---------------------------------------------------------

// A small valid FLC: frame 1 a run-length picture, frame 2 a word delta,
// frame 3 a byte delta; offsets found by walking it.
struct Sample {
  std::vector<uint8_t> bytes;
  std::size_t frame_at[3];
  std::size_t first_chunk_at[3];  // the pixel chunk of each frame (after the palette)
};

Sample sample() {
  Sample s;
  auto frames = make_frames(32, 16, {Coding::ByteRun, Coding::DeltaFlc, Coding::DeltaFli}, false);
  s.bytes = flic_test::write_flic(32, 16, frames, flic_test::Options{});
  std::size_t at = 128;
  for (int i = 0; i < 3; ++i) {
    s.frame_at[i] = at;
    std::size_t chunk_at = at + 16;
    const uint16_t type = s.bytes[chunk_at + 4] | s.bytes[chunk_at + 5] << 8;
    if (type == picture::kFliColor256)
      chunk_at += s.bytes[chunk_at] | s.bytes[chunk_at + 1] << 8 | s.bytes[chunk_at + 2] << 16;
    s.first_chunk_at[i] = chunk_at;
    at += s.bytes[at] | s.bytes[at + 1] << 8 | s.bytes[at + 2] << 16;
  }
  return s;
}

void put32_at(std::vector<uint8_t>& b, std::size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + i] = static_cast<uint8_t>(v >> (8 * i));
}
void put16_at(std::vector<uint8_t>& b, std::size_t at, uint16_t v) {
  b[at] = static_cast<uint8_t>(v);
  b[at + 1] = static_cast<uint8_t>(v >> 8);
}

struct DamageCase {
  const char* name;
  std::function<void(Sample&)> damage;
  bool opens;           // the header is fine; a frame is damaged
  const char* message;  // part of the message
};

const DamageCase kDamage[] = {
    {"empty_file", [](Sample& s) { s.bytes.clear(); }, false, "too short"},
    {"short_header", [](Sample& s) { s.bytes.resize(100); }, false, "too short"},
    {"not_a_flic", [](Sample& s) { put16_at(s.bytes, 4, 0x1234); }, false, "not an FLI or FLC"},
    {"sixteen_bit_depth", [](Sample& s) { put16_at(s.bytes, 12, 16); }, false, "depth 16"},
    {"zero_width", [](Sample& s) { put16_at(s.bytes, 8, 0); }, false, "size 0x16"},
    {"huge_size", [](Sample& s) { put16_at(s.bytes, 8, 65535); put16_at(s.bytes, 10, 65535); },
     false, "65535x65535"},
    {"zero_frames", [](Sample& s) { put16_at(s.bytes, 6, 0); }, false, "no frames"},
    {"header_only", [](Sample& s) { s.bytes.resize(128); }, true, "ends after 0 of 3"},
    {"truncated_in_frame_two", [](Sample& s) { s.bytes.resize(s.frame_at[1] + 40); }, true,
     "frame 2: the frame runs past the end"},
    {"more_frames_claimed", [](Sample& s) { put16_at(s.bytes, 6, 9); }, true, "ends after 3 of 9"},
    {"frame_size_lies", [](Sample& s) { put32_at(s.bytes, s.frame_at[0], 0x7FFFFFFF); }, true,
     "frame 1: the frame runs past the end"},
    {"frame_size_too_small", [](Sample& s) { put32_at(s.bytes, s.frame_at[0], 2); }, true,
     "bad frame size"},
    {"chunk_runs_past_frame", [](Sample& s) { put32_at(s.bytes, s.first_chunk_at[0], 100000); },
     true, "frame 1: chunk of type 15 runs past the frame"},
    {"chunk_size_too_small", [](Sample& s) { put32_at(s.bytes, s.first_chunk_at[1], 3); }, true,
     "frame 2: chunk of type 7 has a bad size"},
    {"more_chunks_claimed", [](Sample& s) { put16_at(s.bytes, s.frame_at[2] + 6, 40); }, true,
     "of 40 runs past the frame"},
    {"run_past_line_end",
     [](Sample& s) { s.bytes[s.first_chunk_at[0] + 7] = 120; }, true, "runs past the end of a line"},
    {"word_delta_skips_past_bottom",
     [](Sample& s) { put16_at(s.bytes, s.first_chunk_at[1] + 8, 0x10000 - 500); }, true,
     "frame 2: chunk of type 7: delta lines run past the bottom"},
    {"word_delta_undefined_opcode",
     [](Sample& s) { put16_at(s.bytes, s.first_chunk_at[1] + 8, 0x4001); }, true, "undefined opcode"},
    {"byte_delta_band_past_bottom",
     [](Sample& s) { put16_at(s.bytes, s.first_chunk_at[2] + 6, 15); }, true,
     "frame 3: chunk of type 12: delta lines run past the bottom"},
};

class DamagedFli : public testing::TestWithParam<DamageCase> {};

TEST_P(DamagedFli, GivesAMessageNotACrash) {
  const DamageCase& c = GetParam();
  Sample s = sample();
  c.damage(s);
  FliAnimation a;
  std::string error;
  bool opened = a.open(s.bytes, error);
  ASSERT_EQ(opened, c.opens) << error;
  if (opened) {
    Step step;
    int guard = 0;
    while ((step = a.next(error)) == Step::Frame && ++guard < 10) {}
    ASSERT_EQ(step, Step::Damaged);
    EXPECT_EQ(a.next(error), Step::End) << "nothing is played after a damaged frame";
  }
  EXPECT_NE(error.find(c.message), std::string::npos) << "message: " << error;
}

INSTANTIATE_TEST_SUITE_P(Fli, DamagedFli, testing::ValuesIn(kDamage),
                         [](const auto& param_info) { return std::string(param_info.param.name); });

// The sample itself is whole: the damage above is what fails.
TEST(FliDamage, TheUndamagedSamplePlaysToTheEnd) {
  Sample s = sample();
  FliAnimation a;
  std::string error;
  ASSERT_TRUE(a.open(s.bytes, error)) << error;
  for (int i = 0; i < 3; ++i) ASSERT_EQ(a.next(error), Step::Frame) << error;
  EXPECT_EQ(a.next(error), Step::End);
}

// Every prefix of a valid file opens or not, and then ends or is damaged:
// never a crash, never a frame from bytes that are not there. A file cut
// inside its last frame (after that frame's header) plays that frame with
// the chunks that are whole; cut anywhere before, it is damaged.
TEST(FliDamage, EveryTruncationEndsCleanly) {
  Sample s = sample();
  for (std::size_t n = 0; n < s.bytes.size(); ++n) {
    std::vector<uint8_t> cut(s.bytes.begin(), s.bytes.begin() + n);
    FliAnimation a;
    std::string error;
    if (!a.open(cut, error)) continue;
    int frames = 0;
    Step step;
    while ((step = a.next(error)) == Step::Frame) ++frames;
    if (n >= s.frame_at[2] + 16) {
      EXPECT_EQ(step, Step::End) << "cut at " << n << ": " << error;
      EXPECT_EQ(frames, 3) << "cut at " << n;
      EXPECT_TRUE(a.cut_short()) << "cut at " << n;
    } else {
      EXPECT_EQ(step, Step::Damaged) << "cut at " << n;
      EXPECT_LT(frames, 3) << "cut at " << n;
    }
  }
}

}  // namespace
