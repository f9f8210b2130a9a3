// The published music fields: a copy is whole or refused, never torn, with
// a writer busy on another thread; a counter left odd is refused and then
// passed by the next write; fields written out of range are brought back.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>

#include "common/segment/music_status.h"

namespace {

using music_status::Fields;
using music_status::Shared;

// Fields whose every part says `n`, so that a torn copy shows.
Fields fields_of(uint32_t n) {
  Fields f{};
  f.playing = 1;
  f.channels = 32;
  f.subsongs = 0xFFFF;
  f.subsong = static_cast<uint16_t>(n & 0xFFFF);
  f.orders = f.rows = 0xFFFF;
  f.order = f.row = static_cast<uint16_t>(n & 0xFFFF);
  f.elapsed_ms = f.duration_ms = n;
  std::snprintf(f.title, sizeof f.title, "%040u", n);
  for (uint8_t& level : f.levels) level = static_cast<uint8_t>(n);
  return f;
}

bool consistent(const Fields& f) {
  const uint32_t n = f.elapsed_ms;
  if (f.duration_ms != n || f.order != (n & 0xFFFF) || f.row != (n & 0xFFFF) || f.subsong != (n & 0xFFFF))
    return false;
  char title[music_status::kTitleLength];
  std::snprintf(title, sizeof title, "%040u", n);
  if (std::strcmp(title, f.title) != 0) return false;
  for (uint8_t level : f.levels)
    if (level != static_cast<uint8_t>(n)) return false;
  return true;
}

TEST(MusicStatus, CopiesAreWholeWhileAWriterWrites) {
  static Shared shared{};
  music_status::publish(shared, fields_of(1));
  std::atomic<bool> stop{false};
  std::thread writer([&] {
    for (uint32_t n = 2; !stop.load(); ++n) music_status::publish(shared, fields_of(n));
  });
  int whole = 0, refused = 0;
  uint32_t last = 0;
  // Reads go on until the writer has written many times over (bounded).
  for (int i = 0; i < 5000000 && (whole < 20000 || last < 10000); ++i) {
    Fields f;
    if (!music_status::read(shared, f)) {
      ++refused;
      continue;
    }
    ASSERT_TRUE(consistent(f)) << "torn copy at " << f.elapsed_ms;
    EXPECT_GE(f.elapsed_ms, last);
    last = f.elapsed_ms;
    ++whole;
  }
  stop = true;
  writer.join();
  EXPECT_GT(whole, 0);
  EXPECT_GE(last, 10000u);  // the reader saw the writer's progress
}

TEST(MusicStatus, AnOddCounterIsRefusedUntilTheNextWrite) {
  static Shared shared{};
  music_status::publish(shared, fields_of(7));
  ++shared.sequence;  // a writer that died in the middle
  Fields f;
  EXPECT_FALSE(music_status::read(shared, f));
  EXPECT_EQ(f.playing, 0);
  music_status::publish(shared, fields_of(8));
  EXPECT_EQ(shared.sequence % 2, 0u);
  ASSERT_TRUE(music_status::read(shared, f));
  EXPECT_TRUE(consistent(f));
}

TEST(MusicStatus, FieldsOutOfRangeAreBroughtIntoBounds) {
  static Shared shared{};
  Fields bad{};
  std::memset(&bad, 0xFF, sizeof bad);  // no NUL in the title, 255 channels
  music_status::publish(shared, bad);
  Fields f;
  ASSERT_TRUE(music_status::read(shared, f));
  EXPECT_EQ(f.playing, 1);
  EXPECT_EQ(f.channels, music_status::kMaxChannels);
  EXPECT_EQ(std::strlen(f.title), std::size_t(music_status::kTitleLength - 1));
  bad.subsongs = 3;
  bad.orders = 10;
  bad.rows = 64;
  bad.channels = 4;
  music_status::publish(shared, bad);
  ASSERT_TRUE(music_status::read(shared, f));
  EXPECT_EQ(f.subsong, 3);
  EXPECT_EQ(f.order, 10);
  EXPECT_EQ(f.row, 64);
  EXPECT_EQ(f.levels[3], 0xFF);
  EXPECT_EQ(f.levels[4], 0);  // levels past the channels count are silent
}

}  // namespace
