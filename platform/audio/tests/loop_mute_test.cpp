// Real subsongs, loop modes and muted channels: a module whose first song
// jumps over a one-second fragment plays two subsongs with the right
// number throughout; each loop mode ends (or not) as named; a channel muted
// renders as libopenmpt's own render with that channel muted; the Amiga
// resampler's ctl, where the library takes a module as made on an Amiga.
#include <gtest/gtest.h>

#include <libopenmpt/libopenmpt.hpp>
#include <libopenmpt/libopenmpt_ext.hpp>

#include "harness.h"
#include "module_engine.h"
#include "test_module.h"
#include "wav_file.h"

namespace {

using audio::LoopMode;
using audio::ModuleEngine;

constexpr audio::SampleFormat kFormat{48000, 2, 16};
constexpr double kTail = 0.1;  // the library's fade after the last thing played

std::unique_ptr<ModuleEngine> load_jumps(audio_test::TempDir& dir) {
  dir.write("jumps.it", audio_test::write_it(audio_test::jump_fragment_module()));
  std::string error;
  auto engine = ModuleEngine::load(dir.file("jumps.it"), &error);
  EXPECT_NE(engine, nullptr) << error;
  return engine;
}

// Renders up to `seconds` in the player's blocks; the frames rendered.
std::size_t play(ModuleEngine& engine, double seconds, std::vector<int16_t>* out = nullptr) {
  std::vector<int16_t> block(2 * 1024);
  std::size_t frames = 0;
  while (frames < seconds * kFormat.rate) {
    const std::size_t n = engine.render(kFormat, block.data(), 1024);
    if (out) out->insert(out->end(), block.begin(), block.begin() + static_cast<std::ptrdiff_t>(2 * n));
    frames += n;
    if (n < 1024) break;
  }
  return frames;
}

TEST(RealSubsongs, AJumpOnlyFragmentIsNotOfferedAndTheNumberFollowsThePlay) {
  audio_test::TempDir dir;
  auto engine = load_jumps(dir);
  ASSERT_NE(engine, nullptr);
  const audio::ModuleInfo& info = engine->info();
  // The library finds three: song 1, the fragment, song 2.
  ASSERT_EQ(info.parts.size(), 3u);
  EXPECT_EQ(info.parts[1].order, 1);
  EXPECT_NEAR(info.parts[1].duration, audio_test::kFragmentSeconds, 0.01);
  EXPECT_FALSE(info.parts[1].offered);
  EXPECT_TRUE(info.parts[2].after_end_marker);
  EXPECT_EQ(info.subsongs, 2);
  EXPECT_EQ(info.subsong_orders, (std::vector<int>{0, 4}));

  // Through the whole file: song 1 (orders 0 and 2, order 2 lying after
  // the fragment's start), the fragment heard as the end of song 1, then
  // song 2.
  struct Moment {
    double until;
    int order, subsong, part;
  } moments[] = {{1.0, 0, 0, 0}, {4.5, 2, 0, 0}, {6.2, 1, 0, 1}, {8.0, 4, 1, 2}};
  double at = 0;
  for (const Moment& m : moments) {
    play(*engine, m.until - at);
    at = m.until;
    const audio::ModulePosition p = engine->position();
    EXPECT_EQ(p.order, m.order) << "at " << at;
    EXPECT_EQ(p.subsong, m.subsong) << "at " << at;
    EXPECT_EQ(p.part, m.part) << "at " << at;
  }

  // Selecting by the offered numbers; a jump to an order after the
  // fragment's start that song 1 plays is song 1.
  engine->select_subsong(1);
  EXPECT_EQ(engine->position().order, 4);
  EXPECT_EQ(engine->position().subsong, 1);
  engine->select_subsong(-1);
  engine->seek_order(2);
  EXPECT_EQ(engine->position().subsong, 0);
  EXPECT_EQ(engine->position().part, 0);
  engine->seek_order(1);
  EXPECT_EQ(engine->position().part, 1);
  engine->seek_order(4);
  EXPECT_EQ(engine->position().subsong, 1);

  // Offered or not, by the rule.
  std::vector<audio::SubsongPart> parts = {{0, 0.5, false, true}, {3, 1.9, false, true},
                                           {5, 1.9, true, true},  {0, 1.0, false, true},
                                           {9, 2.0, false, true}};
  audio::mark_offered(parts);
  EXPECT_TRUE(parts[0].offered);   // the first, however short
  EXPECT_FALSE(parts[1].offered);  // short, made by a jump
  EXPECT_TRUE(parts[2].offered);   // set apart by its author
  EXPECT_TRUE(parts[3].offered);   // a sequence of its own
  EXPECT_TRUE(parts[4].offered);   // long enough
  EXPECT_EQ(audio::offered_index(parts, 1), 0);
  EXPECT_EQ(audio::offered_index(parts, 4), 3);
}

TEST(LoopModes, EachEndsOrGoesOnAsNamed) {
  audio_test::TempDir dir;
  using audio_test::kJumpSongSeconds;
  using audio_test::kFragmentSeconds;
  using audio_test::kLoopingSongSeconds;
  struct Case {
    const char* what;
    int subsong;  // -1 the whole file
    LoopMode mode;
    double seconds;  // rendered; 0: does not end
  } cases[] = {
      {"once, from the start", -1, LoopMode::Once, kJumpSongSeconds},
      {"all, from the start", -1, LoopMode::All, kJumpSongSeconds + kFragmentSeconds + kLoopingSongSeconds + kTail},
      {"repeat, from the start", -1, LoopMode::Repeat, 0},
      {"once, the looping song", 1, LoopMode::Once, kLoopingSongSeconds + kTail},
      {"all, from the first song", 0, LoopMode::All, kJumpSongSeconds + kFragmentSeconds + kLoopingSongSeconds + kTail},
      {"repeat, the looping song", 1, LoopMode::Repeat, 0},
  };
  for (const Case& c : cases) {
    auto engine = load_jumps(dir);
    ASSERT_NE(engine, nullptr);
    engine->set_loop_mode(c.mode);
    engine->select_subsong(c.subsong);
    const std::size_t frames = play(*engine, 40);
    if (c.seconds > 0) {
      EXPECT_NEAR(frames / double(kFormat.rate), c.seconds, 0.03) << c.what;
    } else {
      EXPECT_GE(frames, std::size_t(40 * kFormat.rate)) << c.what;
      EXPECT_EQ(engine->position().subsong, std::max(0, c.subsong)) << c.what;
    }
  }

  // Once, from the start, is the start of the library's own run.
  auto once = load_jumps(dir);
  auto whole = load_jumps(dir);
  ASSERT_TRUE(once && whole);
  once->set_loop_mode(LoopMode::Once);
  std::vector<int16_t> a, b;
  play(*once, 40, &a);
  play(*whole, 40, &b);
  ASSERT_LT(a.size(), b.size());
  EXPECT_TRUE(std::equal(a.begin(), a.end(), b.begin()));

  // Changed while playing: repeat holds song 2 (which the whole file
  // reached); all again lets it end within the pass after.
  auto engine = load_jumps(dir);
  ASSERT_NE(engine, nullptr);
  play(*engine, 8.0);
  engine->set_loop_mode(LoopMode::Repeat);
  play(*engine, 20.0);
  EXPECT_EQ(engine->position().subsong, 1);
  EXPECT_EQ(engine->position().order, 4);
  engine->set_loop_mode(LoopMode::All);
  EXPECT_LT(play(*engine, 40) / double(kFormat.rate), 2 * kLoopingSongSeconds + kTail);
  EXPECT_EQ(engine->position().subsong, 1);

  EXPECT_EQ(audio::next_loop_mode(LoopMode::Once), LoopMode::All);
  EXPECT_EQ(audio::next_loop_mode(LoopMode::Repeat), LoopMode::Once);
  EXPECT_STREQ(audio::loop_mode_name(LoopMode::Repeat), "repeat");
}

// libopenmpt alone, in the player's blocks, without dither: with the given
// channels muted through its interactive extension and the Amiga ctl.
std::vector<int16_t> library_render(const std::string& bytes, const std::vector<int>& muted, bool amiga,
                                    double seconds = 1e6) {
  openmpt::module_ext module(bytes.data(), bytes.size());
  module.ctl_set_integer("dither", 0);
  module.ctl_set_boolean("render.resampler.emulate_amiga", amiga);
  auto* interactive = static_cast<openmpt::ext::interactive*>(module.get_interface(openmpt::ext::interactive_id));
  for (int channel : muted) interactive->set_channel_mute_status(channel, true);
  std::vector<int16_t> out;
  std::vector<int16_t> block(2 * 1024);
  std::size_t n;
  while (out.size() < seconds * 2 * 48000 && (n = module.read_interleaved_stereo(48000, 1024, block.data())) > 0)
    out.insert(out.end(), block.begin(), block.begin() + static_cast<std::ptrdiff_t>(2 * n));
  return out;
}

TEST(MutedChannels, EqualTheLibrarysRenderWithThemMuted) {
  for (const char* name : {"ode2ptk.mod", "roadblas.xm"}) {
    const std::string path = audio_test::corpus_module(name);
    const std::string bytes = harness::read_file(path);
    std::string error;
    auto engine = ModuleEngine::load(path, &error);
    ASSERT_NE(engine, nullptr) << error;
    engine->set_channel_muted(1, true);  // channel 2
    EXPECT_TRUE(engine->channel_muted(1));
    EXPECT_FALSE(engine->channel_muted(0));
    std::vector<int16_t> ours;
    play(*engine, 1e6, &ours);
    const std::vector<int16_t> muted = library_render(bytes, {1}, false);
    EXPECT_TRUE(ours == muted) << name << ": " << ours.size() << " samples against " << muted.size();
    EXPECT_FALSE(muted == library_render(bytes, {}, false)) << name;
  }
  // Given back, the channel sounds again from then on.
  std::string error;
  auto engine = ModuleEngine::load(audio_test::corpus_module("ode2ptk.mod"), &error);
  ASSERT_NE(engine, nullptr);
  engine->set_channel_muted(1, true);
  engine->set_channel_muted(1, false);
  engine->set_channel_muted(99, true);  // no such channel: nothing
  std::vector<int16_t> ours;
  play(*engine, 1e6, &ours);
  EXPECT_TRUE(ours == library_render(harness::read_file(audio_test::corpus_module("ode2ptk.mod")), {}, false));
}

// The Amiga resampler is the library's to apply: it does for modules it
// takes as made on an Amiga, and not for a ProTracker module with a note
// outside ProTracker's three octaves (periods 113 to 856), which it takes
// as made on a PC. APATHY.MOD has one such note (period 107): moved into
// the range, the ctl changes its sound too. Ours equals the library's
// render either way.
TEST(AmigaResampler, FollowsTheLibrarysTakeOnTheModule) {
  const std::string apathy = harness::read_file(audio_test::corpus_module("APATHY.MOD"));
  // The one note at period 107: the high nibble of the period sits in the
  // low nibble of the cell's first byte, its low byte in the second.
  constexpr std::size_t kPatterns = 1084, kCell = 4, kPatternBytes = 64 * 4 * kCell;
  ASSERT_GT(apathy.size(), kPatterns + 30 * kPatternBytes);
  std::string in_range = apathy;
  int moved = 0;
  for (std::size_t at = kPatterns; at + kCell <= kPatterns + 30 * kPatternBytes; at += kCell) {
    const int period = ((static_cast<uint8_t>(in_range[at]) & 0x0F) << 8) | static_cast<uint8_t>(in_range[at + 1]);
    if (period > 0 && period < 113) {
      in_range[at + 1] = static_cast<char>(113);
      ++moved;
    }
  }
  ASSERT_EQ(moved, 1);
  audio_test::TempDir dir;
  dir.write("in_range.mod", in_range);
  struct Case {
    std::string path, bytes;
    bool changes;
  } cases[] = {{audio_test::corpus_module("APATHY.MOD"), apathy, false}, {dir.file("in_range.mod"), in_range, true}};
  for (const Case& c : cases) {
    constexpr double kSeconds = 20;
    const std::vector<int16_t> off = library_render(c.bytes, {}, false, kSeconds),
                               on = library_render(c.bytes, {}, true, kSeconds);
    EXPECT_EQ(off != on, c.changes) << c.path;
    std::string error;
    auto engine = ModuleEngine::load(c.path, &error);
    ASSERT_NE(engine, nullptr) << error;
    audio::RenderSettings amiga;
    amiga.amiga = true;
    engine->apply(amiga);
    std::vector<int16_t> ours;
    play(*engine, kSeconds, &ours);
    EXPECT_TRUE(ours == on) << c.path;
  }
}

}  // namespace
