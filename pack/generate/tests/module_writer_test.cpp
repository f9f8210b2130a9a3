// The MOD, S3M and IT writers, read back by libopenmpt: header fields,
// samples, orders and pattern cells, the same notes at the same pitch in
// each; the IT's message and its songs divided by end markers.
#include <gtest/gtest.h>

#include <libopenmpt/libopenmpt.hpp>

#include "module.h"
#include "synth.h"

namespace {

using namespace music;

Module small_module(int channels) {
  Module m;
  m.title = "Test Song";
  m.channels = channels;
  m.tempo = 140;
  m.samples = {kick_drum(), tone("lead", {}), Sample{"credit line", {}, 0, 0, 64}};
  m.samples[1].volume = 48;
  Pattern a(channels), b(channels);
  a.at(0, 0) = {kDrumNote, false, 1, 64};
  a.at(4, 1) = {kBaseNote + 7, false, 2, 40};
  a.at(8, 1).effect = Effect::Arpeggio;
  a.at(8, 1).param = 0x37;
  a.at(12, 1).note_off = true;
  b.at(63, channels - 1) = {0, false, 2, -1};
  m.patterns = {a, b};
  m.order = {0, 1, 0};
  return m;
}

openmpt::module load(const std::string& bytes) {
  return openmpt::module(std::vector<char>(bytes.begin(), bytes.end()));
}

int note_at(openmpt::module& m, int pattern, int row, int ch) {
  return m.get_pattern_row_channel_command(pattern, row, ch, openmpt::module::command_note);
}

TEST(ModWriter, LibopenmptReadsWhatWasWritten) {
  std::string bytes = write_mod(small_module(4));
  openmpt::module m = load(bytes);
  EXPECT_EQ(m.get_metadata("type"), "mod");
  EXPECT_EQ(m.get_metadata("title"), "Test Song");
  EXPECT_EQ(m.get_num_channels(), 4);
  EXPECT_EQ(m.get_num_orders(), 3);
  EXPECT_EQ(m.get_order_pattern(2), 0);
  EXPECT_EQ(m.get_num_patterns(), 2);
  auto names = m.get_sample_names();
  ASSERT_GE(names.size(), 3u);
  EXPECT_EQ(names[0], "kick");
  EXPECT_EQ(names[2], "credit line");
  EXPECT_EQ(m.get_pattern_row_channel_command(0, 4, 1, openmpt::module::command_instrument), 2);
  // Volume as effect C, the arpeggio as 0xy, the note-off as C00.
  EXPECT_EQ(m.format_pattern_row_channel_command(0, 4, 1, openmpt::module::command_effect), "C");
  EXPECT_EQ(m.get_pattern_row_channel_command(0, 4, 1, openmpt::module::command_parameter), 40);
  EXPECT_EQ(m.format_pattern_row_channel_command(0, 8, 1, openmpt::module::command_effect), "0");
  EXPECT_EQ(m.get_pattern_row_channel_command(0, 8, 1, openmpt::module::command_parameter), 0x37);
  EXPECT_EQ(m.get_pattern_row_channel_command(0, 12, 1, openmpt::module::command_parameter), 0);
  // 4 x 1 KiB of pattern per pattern after the 1084-byte header.
  size_t samples = 0;
  for (const Sample& s : small_module(4).samples) samples += s.data.size() + s.data.size() % 2;
  EXPECT_EQ(bytes.size(), 1084 + 2 * 1024 + samples);
  EXPECT_EQ(bytes.substr(1080, 4), "M.K.");
}

TEST(ModWriter, TempoTravelsAsAnEffectOfTheFirstRow) {
  openmpt::module m = load(write_mod(small_module(4)));
  // Channel 0 has a volume; the tempo lands in the first free slot.
  bool found = false;
  for (int ch = 0; ch < 4; ++ch)
    if (m.format_pattern_row_channel_command(0, 0, ch, openmpt::module::command_effect) == "F" &&
        m.get_pattern_row_channel_command(0, 0, ch, openmpt::module::command_parameter) == 140)
      found = true;
  EXPECT_TRUE(found);
  EXPECT_NEAR(m.get_duration_seconds(), 3 * 64 * 6 * 2.5 / 140, 0.05);
}

TEST(ModWriter, RefusesWhatTheFormatCannotHold) {
  EXPECT_THROW(write_mod(small_module(6)), FormatError);
  Module high = small_module(4);
  high.patterns[0].at(1, 2).note = kModNotes;
  EXPECT_THROW(write_mod(high), FormatError);
  Module bad_order = small_module(4);
  bad_order.order = {0, 7};
  EXPECT_THROW(write_mod(bad_order), FormatError);
}

TEST(S3mWriter, LibopenmptReadsWhatWasWritten) {
  openmpt::module m = load(write_s3m(small_module(8)));
  EXPECT_EQ(m.get_metadata("type"), "s3m");
  EXPECT_EQ(m.get_metadata("title"), "Test Song");
  EXPECT_EQ(m.get_num_channels(), 8);
  EXPECT_EQ(m.get_num_orders(), 3);
  EXPECT_EQ(m.get_num_samples(), 3);
  EXPECT_EQ(m.get_pattern_row_channel_command(0, 4, 1, openmpt::module::command_volume), 40);
  EXPECT_EQ(m.format_pattern_row_channel_command(0, 8, 1, openmpt::module::command_effect), "J");
  EXPECT_GT(note_at(m, 0, 12, 1), 120) << "a note-off or cut, not a note";
  EXPECT_EQ(m.get_pattern_row_channel_command(1, 63, 7, openmpt::module::command_instrument), 2);
  EXPECT_NEAR(m.get_duration_seconds(), 3 * 64 * 6 * 2.5 / 140, 0.05);
}

TEST(ItWriter, LibopenmptReadsWhatWasWrittenWithItsMessageAndSongs) {
  Module m = small_module(8);
  m.message = "Dust Devil\nby Moloch";
  Module encore = small_module(8);
  encore.samples.push_back(tone("new one", {}));
  encore.patterns[0].at(2, 3) = {kBaseNote, false, 4, 30};
  append_song(m, encore);
  // The encore's samples that the module has are used again.
  ASSERT_EQ(m.samples.size(), 4u);
  EXPECT_EQ(m.order, (std::vector<int>{0, 1, 0, kSongEnd, 2, 3, 2}));
  EXPECT_EQ(m.patterns[2].at(2, 3).instrument, 4);
  EXPECT_EQ(m.patterns[2].at(4, 1).instrument, 2);

  openmpt::module it = load(write_it(m));
  EXPECT_EQ(it.get_metadata("type"), "it");
  EXPECT_EQ(it.get_metadata("title"), "Test Song");
  EXPECT_EQ(it.get_metadata("message_raw"), "Dust Devil\nby Moloch");
  EXPECT_EQ(it.get_num_channels(), 8);
  EXPECT_EQ(it.get_num_samples(), 4);
  EXPECT_EQ(it.get_num_subsongs(), 2);
  EXPECT_EQ(it.get_pattern_row_channel_command(0, 4, 1, openmpt::module::command_volume), 40);
  EXPECT_EQ(it.format_pattern_row_channel_command(0, 8, 1, openmpt::module::command_effect), "J");
  EXPECT_GT(note_at(it, 0, 12, 1), 120) << "a note-off or cut, not a note";
  EXPECT_EQ(it.get_pattern_row_channel_command(1, 63, 7, openmpt::module::command_instrument), 2);
  EXPECT_NEAR(it.get_duration_seconds(), 3 * 64 * 6 * 2.5 / 140, 0.05);
  it.select_subsong(1);
  EXPECT_EQ(it.get_current_order(), 4);
  EXPECT_NEAR(it.get_duration_seconds(), 3 * 64 * 6 * 2.5 / 140, 0.05);

  Module wide = small_module(8);
  wide.channels = 65;
  EXPECT_THROW(write_it(wide), FormatError);
  EXPECT_THROW(append_song(m, small_module(4)), FormatError);
  EXPECT_THROW(write_s3m(m), FormatError);  // the end marker is the IT's alone
}

TEST(Writers, EveryFormatPlaysTheSameNotes) {
  openmpt::module mod = load(write_mod(small_module(4)));
  openmpt::module s3m = load(write_s3m(small_module(4)));
  openmpt::module it = load(write_it(small_module(4)));
  for (auto [p, row, ch] : {std::tuple{0, 0, 0}, std::tuple{0, 4, 1}, std::tuple{1, 63, 3}}) {
    EXPECT_EQ(note_at(mod, p, row, ch), note_at(s3m, p, row, ch)) << p << " " << row << " " << ch;
    EXPECT_EQ(note_at(it, p, row, ch), note_at(s3m, p, row, ch)) << p << " " << row << " " << ch;
  }
  EXPECT_EQ(note_at(mod, 0, 0, 0), note_at(mod, 1, 63, 3) + kDrumNote);
}

TEST(Synth, TonesLoopOneWholeCycle) {
  Sample s = tone("lead", {Wave::Square, 32, 10, 0.5f, 1.0f, 0.5f});
  EXPECT_EQ(s.loop_length, 32);
  EXPECT_EQ(s.loop_start, 320);
  EXPECT_EQ(int(s.data.size()), s.loop_start + s.loop_length);
  Sample k = kick_drum();
  EXPECT_EQ(k.loop_length, 0);
  int peak = 0;
  for (int8_t v : k.data) peak = std::max(peak, std::abs(int(v)));
  EXPECT_GT(peak, 100);
}

}  // namespace
