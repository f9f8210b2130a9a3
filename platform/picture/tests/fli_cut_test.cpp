// Files that end inside their last frame, made from the corpus animation:
// every whole frame plays as FFmpeg decodes it, and the cut frame shows the
// chunks that are whole (as FFmpeg shows that frame with its cut chunk left
// out). Files that end earlier, or whose last frame lies about its chunks,
// are still refused.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>

#include "ffmpeg_peer.h"
#include "fli_decoder.h"
#include "harness.h"

using picture::FliAnimation;
using Step = FliAnimation::Step;

namespace {

const char* kCorpusFli = PACK_CORPUS_DIR "/fli/a.fli";

uint32_t get32(const std::vector<uint8_t>& b, std::size_t at) {
  return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | static_cast<uint32_t>(b[at + 3]) << 24;
}
uint16_t get16(const std::vector<uint8_t>& b, std::size_t at) { return static_cast<uint16_t>(b[at] | b[at + 1] << 8); }
void put32(std::vector<uint8_t>& b, std::size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + i] = static_cast<uint8_t>(v >> (8 * i));
}
void put16(std::vector<uint8_t>& b, std::size_t at, uint16_t v) {
  b[at] = static_cast<uint8_t>(v);
  b[at + 1] = static_cast<uint8_t>(v >> 8);
}

std::vector<uint8_t> corpus() {
  const std::string bytes = harness::read_file(kCorpusFli);
  return std::vector<uint8_t>(bytes.begin(), bytes.end());
}

// Where each frame of a file starts (the corpus file has no prefix chunk).
std::vector<std::size_t> frame_offsets(const std::vector<uint8_t>& f) {
  std::vector<std::size_t> at;
  for (std::size_t pos = 128; pos + 16 <= f.size(); pos += get32(f, pos)) at.push_back(pos);
  return at;
}

// The corpus animation's first `frames` frames as a file of its own.
std::vector<uint8_t> first_frames(int frames) {
  std::vector<uint8_t> f = corpus();
  const auto at = frame_offsets(f);
  f.resize(at[frames]);
  put16(f, 6, static_cast<uint16_t>(frames));
  put32(f, 0, static_cast<uint32_t>(f.size()));
  return f;
}

// Frame 275 of the corpus animation holds a palette chunk and a byte delta.
constexpr int kTwoChunkFrame = 275;

struct Decoded {
  std::vector<std::vector<uint8_t>> frames;  // RGB
  std::string error;
  bool last_cut = false;
};

Decoded decode(const std::vector<uint8_t>& file) {
  Decoded d;
  FliAnimation a;
  if (!a.open(file, d.error)) return d;
  std::vector<uint8_t> rgb;
  for (;;) {
    const Step s = a.next(d.error);
    if (s != Step::Frame) {
      if (s == Step::End) d.error.clear();
      break;
    }
    a.to_rgb(rgb);
    d.frames.push_back(rgb);
    d.last_cut = a.cut_short();
  }
  return d;
}

std::vector<std::vector<uint8_t>> ffmpeg_frames(const std::string& name, const std::vector<uint8_t>& file) {
  std::vector<uint8_t> all;
  peer::ffmpeg_decode(peer::write_scratch(name, file), "rgb24", all);
  const std::size_t n = 320 * 200 * 3;
  std::vector<std::vector<uint8_t>> out;
  for (std::size_t at = 0; at + n <= all.size(); at += n) out.emplace_back(all.begin() + at, all.begin() + at + n);
  return out;
}

void expect_frames_equal(const std::vector<std::vector<uint8_t>>& ours,
                         const std::vector<std::vector<uint8_t>>& theirs, std::size_t count) {
  ASSERT_GE(ours.size(), count);
  ASSERT_GE(theirs.size(), count);
  for (std::size_t i = 0; i < count; ++i)
    if (ours[i] != theirs[i]) {
      ADD_FAILURE() << "frame " << i + 1 << " differs from FFmpeg's";
      return;
    }
}

TEST(FliCut, LastFrameShortByOneByteShowsEveryWholeFrameAndItsWholeChunks) {
  const std::vector<uint8_t> whole = first_frames(kTwoChunkFrame);
  std::vector<uint8_t> cut = whole;
  cut.pop_back();
  const Decoded ours = decode(cut);
  EXPECT_EQ(ours.error, "");
  ASSERT_EQ(ours.frames.size(), static_cast<std::size_t>(kTwoChunkFrame));
  EXPECT_TRUE(ours.last_cut);

  // FFmpeg leaves the cut frame out and decodes the rest.
  const auto theirs = ffmpeg_frames("cut.fli", cut);
  EXPECT_EQ(theirs.size(), static_cast<std::size_t>(kTwoChunkFrame - 1));
  expect_frames_equal(ours.frames, theirs, kTwoChunkFrame - 1);

  // The cut frame is what FFmpeg shows for that frame without its cut
  // chunk: the new palette over the pixels before.
  std::vector<uint8_t> palette_only = whole;
  const std::size_t last = frame_offsets(whole).back();
  const std::size_t first_chunk = last + 16;
  ASSERT_EQ(get16(whole, first_chunk + 4), picture::kFliColor64);
  ASSERT_EQ(get16(whole, last + 6), 2);
  const uint32_t palette_size = get32(whole, first_chunk);
  palette_only.resize(first_chunk + palette_size);
  put32(palette_only, last, static_cast<uint32_t>(16 + palette_size));
  put16(palette_only, last + 6, 1);
  put32(palette_only, 0, static_cast<uint32_t>(palette_only.size()));
  const auto with_palette = ffmpeg_frames("palette_only.fli", palette_only);
  ASSERT_EQ(with_palette.size(), static_cast<std::size_t>(kTwoChunkFrame));
  EXPECT_EQ(ours.frames.back(), with_palette.back());
  EXPECT_NE(ours.frames.back(), ours.frames[kTwoChunkFrame - 2]) << "the palette chunk was applied";
}

TEST(FliCut, CorpusFileShortByOneBytePlaysWhole) {
  // The corpus file's last frame is the ring frame, one chunk: cut, it
  // keeps the picture before it.
  std::vector<uint8_t> cut = corpus();
  cut.pop_back();
  const Decoded ours = decode(cut);
  EXPECT_EQ(ours.error, "");
  ASSERT_EQ(ours.frames.size(), 385u);
  EXPECT_TRUE(ours.last_cut);
  EXPECT_EQ(ours.frames[384], ours.frames[383]);
  const auto theirs = ffmpeg_frames("ring_cut.fli", cut);
  EXPECT_EQ(theirs.size(), 384u);
  expect_frames_equal(ours.frames, theirs, 384);
}

// What stays refused: the end comes before the last frame, or the last
// frame's chunk claims more than its frame.
TEST(FliCut, RealDamageIsStillRefused) {
  const std::vector<uint8_t> whole = first_frames(kTwoChunkFrame);
  const auto at = frame_offsets(whole);
  const std::size_t last = at.back();
  struct Case {
    const char* name;
    std::vector<uint8_t> bytes;
    const char* message;
  };
  std::vector<Case> cases;
  {
    std::vector<uint8_t> b = whole;
    b.resize(at[kTwoChunkFrame - 2] + get32(whole, at[kTwoChunkFrame - 2]) - 1);  // cut inside frame 274
    cases.push_back({"ends_inside_the_frame_before_the_last", b, "frame 274: the frame runs past the end"});
  }
  {
    std::vector<uint8_t> b = whole;
    b.resize(last + 10);  // the last frame's header is not whole
    cases.push_back({"ends_inside_the_last_frame_header", b, "the file ends after 274 of 275 frames"});
  }
  {
    std::vector<uint8_t> b = whole;
    const std::size_t second_chunk = last + 16 + get32(whole, last + 16);
    put32(b, second_chunk, get32(whole, last) + 100);  // more than the frame holds
    b.pop_back();
    cases.push_back({"cut_chunk_claims_more_than_its_frame", b, "frame 275: chunk of type 12 runs past the frame"});
  }
  {
    std::vector<uint8_t> b = whole;
    put16(b, 6, kTwoChunkFrame + 5);  // the header counts frames the file does not hold
    b.pop_back();
    cases.push_back({"cut_frame_is_not_the_last", b, "frame 275: the frame runs past the end"});
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Decoded ours = decode(c.bytes);
    EXPECT_NE(ours.error.find(c.message), std::string::npos) << ours.error;
  }
}

}  // namespace
