// What the music runner plays, published in the console segment for any
// program of the run to read (the runner songs' now-playing screen): the
// title, the position, the elapsed time and a level per channel.
//
// Unlike the rest of the segment these fields are written while another
// program reads them, so a sequence counter guards them: the writer makes
// it odd before it writes and even again after; a reader copies the fields
// and keeps the copy only when the counter was even and the same before
// and after. The copy is then brought into bounds, since any process
// could have written the segment.
#pragma once
#include <cstdint>

namespace music_status {

constexpr int kTitleLength = 48;   // code page 437, NUL-terminated
constexpr int kMaxChannels = 32;   // levels published; more channels are cut

struct Fields {
  uint8_t playing;                 // 1 while the music plays
  uint8_t channels;                // levels given, at most kMaxChannels
  uint16_t subsong, subsongs;      // 1-based, of all subsongs
  uint16_t order, orders;
  uint16_t row, rows;
  uint16_t reserved;
  uint32_t elapsed_ms;             // since the music started, pauses left out
  uint32_t duration_ms;            // one pass of the song, 0 unknown
  char title[kTitleLength];
  uint8_t levels[kMaxChannels];    // per channel, 0 (silent) .. 255 (full scale)
};

struct Shared {
  uint32_t sequence;               // odd while the fields are being written
  Fields fields;
};

// Writes `fields` (the writer is the only one).
void publish(Shared& shared, const Fields& fields);
// A steady copy of the fields, in bounds; false when none could be had
// after a few tries (a writer in the middle of writing, or one that died
// there), and `out` is then all zero.
bool read(const Shared& shared, Fields& out);
// Brings a copy into bounds: channels and counts capped, the title ended.
void keep_in_bounds(Fields& fields);

}  // namespace music_status
