// The sequence counter over the published fields. The fields are copied
// byte by byte with relaxed atomic accesses, so that a read that races a
// write is a torn copy (thrown away by the counter), never undefined.
#include "common/segment/music_status.h"

#include <sched.h>

#include <cstring>

namespace music_status {
namespace {

constexpr int kReadTries = 64;

void copy_out(const Fields& from, Fields& to) {
  const auto* src = reinterpret_cast<const unsigned char*>(&from);
  auto* dst = reinterpret_cast<unsigned char*>(&to);
  for (std::size_t i = 0; i < sizeof(Fields); ++i) dst[i] = __atomic_load_n(src + i, __ATOMIC_RELAXED);
}

void copy_in(const Fields& from, Fields& to) {
  const auto* src = reinterpret_cast<const unsigned char*>(&from);
  auto* dst = reinterpret_cast<unsigned char*>(&to);
  for (std::size_t i = 0; i < sizeof(Fields); ++i) __atomic_store_n(dst + i, src[i], __ATOMIC_RELAXED);
}

}  // namespace

void publish(Shared& shared, const Fields& fields) {
  const uint32_t now = __atomic_load_n(&shared.sequence, __ATOMIC_RELAXED);
  // Odd while writing; a counter left odd by a writer that died is passed.
  const uint32_t writing = now % 2 ? now + 2 : now + 1;
  __atomic_store_n(&shared.sequence, writing, __ATOMIC_RELAXED);
  __atomic_thread_fence(__ATOMIC_RELEASE);
  copy_in(fields, shared.fields);
  __atomic_store_n(&shared.sequence, writing + 1, __ATOMIC_RELEASE);
}

bool read(const Shared& shared, Fields& out) {
  for (int tries = 0; tries < kReadTries; ++tries) {
    const uint32_t before = __atomic_load_n(&shared.sequence, __ATOMIC_ACQUIRE);
    if (before % 2 == 0) {
      copy_out(shared.fields, out);
      __atomic_thread_fence(__ATOMIC_ACQUIRE);
      if (__atomic_load_n(&shared.sequence, __ATOMIC_RELAXED) == before) {
        keep_in_bounds(out);
        return true;
      }
    }
    sched_yield();
  }
  std::memset(&out, 0, sizeof out);
  return false;
}

void keep_in_bounds(Fields& f) {
  f.playing = f.playing ? 1 : 0;
  if (f.channels > kMaxChannels) f.channels = kMaxChannels;
  for (int c = f.channels; c < kMaxChannels; ++c) f.levels[c] = 0;
  f.title[kTitleLength - 1] = '\0';
  if (f.subsong > f.subsongs) f.subsong = f.subsongs;
  if (f.order > f.orders) f.order = f.orders;
  if (f.row > f.rows) f.row = f.rows;
}

}  // namespace music_status
