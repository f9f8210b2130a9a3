// dmp as the jukebox runs it: "dmp -l MODULE" in the modules' directory,
// keys on standard input, PACK_AUDIO=wav or none.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "harness.h"
#include "peer_render.h"
#include "test_module.h"
#include "wav_file.h"

namespace {

namespace fs = std::filesystem;
using harness::Drive;

std::string trimmed(std::string s) {
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

class Dmp : public testing::Test {
 protected:
  void SetUp() override { drive_.make_dir("PACK\\DRAVMODZ"); }
  void add_module(const std::string& corpus_name, const std::string& as) {
    fs::copy_file(audio_test::corpus_module(corpus_name), drive_.host("PACK\\DRAVMODZ\\" + as));
  }
  harness::Result run(const std::vector<std::string>& args, const std::string& audio,
                      const std::string& keys = "") {
    Drive::Options o;
    o.start_dir = "\\PACK\\DRAVMODZ";
    o.keys = keys;
    o.env["PACK_AUDIO"] = audio;
    o.timeout_seconds = 30;
    return drive_.run(harness::bin_path("dmp"), o, args);
  }
  Drive drive_;
};

// Every corpus module through the whole program equals openmpt123's render,
// with the Amiga resampler and without: where the library's render changes
// with its ctl, ours changes the same way, byte for byte.
class DmpCorpus : public Dmp, public testing::WithParamInterface<std::string> {};

TEST_P(DmpCorpus, PlaysToItsEndAndEqualsOpenmpt123) {
  const std::string name = GetParam();
  const std::string base = name.substr(0, name.find('.'));
  add_module(name, name);
  audio_test::TempDir out;
  audio_test::WavFile plain;
  for (const char* amiga : {"0", "1"}) {
    Drive::Options o;
    o.start_dir = "\\PACK\\DRAVMODZ";
    o.env["PACK_AUDIO"] = "wav:" + out.file("dmp.wav");
    o.env["PACK_AUDIO_AMIGA"] = amiga;
    o.timeout_seconds = 30;
    harness::Result r = drive_.run(harness::bin_path("dmp"), o, {"-l", base});
    ASSERT_FALSE(r.timed_out);
    EXPECT_EQ(r.status, 0) << r.errors;
    EXPECT_EQ(trimmed(r.row_text(22)).substr(0, 9), "\u2551 Ended");

    audio_test::WavFile ours, peer;
    std::string error;
    ASSERT_TRUE(audio_test::read_wav(out.file("dmp.wav"), ours, &error)) << error;
    ASSERT_TRUE(audio_test::peer_render(audio_test::corpus_module(name), 48000, 2, peer, &error,
                                        std::string("--ctl render.resampler.emulate_amiga=") + amiga))
        << error;
    EXPECT_EQ(ours.rate, 48000);
    EXPECT_EQ(ours.channels, 2);
    ASSERT_EQ(ours.frames(), peer.frames()) << "Amiga " << amiga;
    EXPECT_TRUE(ours.data == peer.data) << "Amiga " << amiga;
    if (*amiga == '0') plain = peer;
    // Which modules the ctl changes is the library's say (a ProTracker
    // module with notes outside ProTracker's range is taken as made on a
    // PC and left alone); shown for the record.
    else std::printf("%s: the Amiga resampler %s the library's render\n", name.c_str(),
                     peer.data == plain.data ? "leaves alone" : "changes");
  }
}

INSTANTIATE_TEST_SUITE_P(Corpus, DmpCorpus, testing::ValuesIn(audio_test::corpus_modules()),
                         [](const auto& param_info) {
                           std::string s = param_info.param;
                           for (char& c : s)
                             if (!isalnum(static_cast<unsigned char>(c))) c = '_';
                           return s;
                         });

TEST_F(Dmp, ScreenShowsTheModule) {
  add_module("ode2ptk.mod", "ODE.MOD");
  harness::Result r = run({"-l", "ode"}, "none", "\x1b");
  EXPECT_EQ(r.status, 0);
  struct Expect {
    int row;
    const char* start;
  } rows[] = {
      {1, "\u2551 Title    Ode to Protracker"},
      {2, "\u2551 Format   ProTracker MOD (M.K.)"},
      {3, "\u2551 Order    000/018   Pattern "},
      {4, "\u2551 Time     00:00 / 01:25  ["},
      {6, "\u255101 "},
      {9, "\u255104 "},
      {22, "\u2551 Playing Vol 100% Out none Loop all    Filter 8 Stereo 100% Ramp -1 Amiga off"},
  };
  for (const Expect& e : rows) EXPECT_EQ(r.row_text(e.row).rfind(e.start, 0), 0u) << r.row_text(e.row);
  EXPECT_EQ(r.row_text(10).substr(0, 6), "\u2551   ");  // no fifth channel
}

TEST_F(Dmp, KeysPauseSeekAndChangeTheVolume) {
  add_module("ode2ptk.mod", "ode.mod");
  struct Case {
    const char* keys;
    int row;
    const char* expect;  // text at (row, 2)
  } cases[] = {
      {"--- \x1b", 22, "Paused  Vol 85%"},
      {"-----+=\x1b", 22, "Playing Vol 85%"},
      {"++\x1b", 22, "Playing Vol 100%"},
      {"\x1b[C\x1b[C\x1b[C\x1b", 3, "Order    003/018"},
      {"\x1b[C\x1b[C\x1b[D\x1b", 3, "Order    001/018"},
      {"\x1b[D\x1b", 3, "Order    000/018"},
      {"\x1b[C\x1b[C\x1b[6~\x1b[5~\x1b", 3, "Order    002/018"},  // one subsong: PgDn, PgUp keep it
  };
  for (const Case& c : cases) {
    harness::Result r = run({"-l", "ode"}, "none", c.keys);
    EXPECT_EQ(r.status, 0) << c.keys;
    EXPECT_EQ(r.text_at(c.row, 2, int(std::strlen(c.expect))), c.expect) << c.keys;
  }
}

// Keys that change the sound or the view, on a module of three subsongs.
TEST_F(Dmp, KeysForSubsongsViewsAndSettings) {
  drive_.write_file("PACK\\DRAVMODZ\\three.it", audio_test::write_it(audio_test::three_song_module()));
  struct Case {
    const char* keys;
    int row, col;
    const char* expect;
  } cases[] = {
      {"\x1b", 1, 60, "Subsong 1 of 3"},
      {"\x1b[6~\x1b", 1, 60, "Subsong 2 of 3"},
      {"\x1b[6~\x1b", 3, 2, "Order    002/005"},
      {"\x1b[6~\x1b[6~\x1b[6~\x1b", 1, 60, "Subsong 3 of 3"},
      {"\x1b[6~\x1b[6~\x1b[5~\x1b", 1, 60, "Subsong 2 of 3"},
      {"\x1b[5~\x1b", 1, 60, "Subsong 1 of 3"},
      {"\x1b[6~\x1b[6~\x1b[6~\x1b", 3, 2, "Order    004/005"},  // nothing past the last
      {"f\x1b", 22, 36, "Filter 1 Stereo 100% Ramp -1 Amiga off"},
      {"ffeerra\x1b", 22, 36, "Filter 2 Stereo 150% Ramp 1  Amiga on"},
      {"l\x1b", 22, 36, "Loop repeat"},
      {"lll\x1b", 22, 36, "Loop all"},
      {"\x1bOQ\x1b", 6, 2, "Row\xE2\x94\x82  Channel 1"},  // F2
      {"\t\t\x1b", 5, 26, "F3 Message"},
      {"\x1bOS\x1b", 6, 2, "Samples (2)"},                   // F4
  };
  for (const Case& c : cases) {
    harness::Result r = run({"-l", "three"}, "none", c.keys);
    EXPECT_EQ(r.status, 0) << c.keys;
    const std::string text = r.row_text(c.row);
    EXPECT_NE(text.find(c.expect), std::string::npos) << c.keys << "\n" << text;
  }
}

// Mute and solo by key: the channel view's numbers say which channels are
// muted (dark) and which is selected (on cyan).
TEST_F(Dmp, KeysMuteAndSoloChannels) {
  add_module("ode2ptk.mod", "ode.mod");
  constexpr uint8_t kSounds = 0x17, kMuted = 0x18, kSelected = 0x30;
  struct Case {
    const char* keys;
    uint8_t attrs[4];  // of channels 1 to 4's numbers
  } cases[] = {
      {"\x1b", {kSelected, kSounds, kSounds, kSounds}},
      {"\x1b[Bq\x1b", {kSounds, kSelected, kSounds, kSounds}},          // channel 2 muted, selected
      {"\x1b[Bq\x1b[B\x1b", {kSounds, kMuted, kSelected, kSounds}},
      {"\x1b[Bqq\x1b[B\x1b", {kSounds, kSounds, kSelected, kSounds}},  // q again: back
      {"\x1b[Bs\x1b[B\x1b", {kMuted, kSounds, kSelected, kMuted}},      // 3 is muted, shown selected
      {"\x1b[Bss\x1b[B\x1b", {kSounds, kSounds, kSelected, kSounds}},
      {"4\x1b[A\x1b", {kMuted, kMuted, kSelected, kSounds}},
      {"44\x1b[A\x1b", {kSounds, kSounds, kSelected, kSounds}},
      {"9\x1b", {kSelected, kSounds, kSounds, kSounds}},                 // no channel 9: nothing
  };
  for (const Case& c : cases) {
    harness::Result r = run({"-l", "ode"}, "none", c.keys);
    EXPECT_EQ(r.status, 0) << c.keys;
    for (int ch = 0; ch < 4; ++ch) EXPECT_EQ(r.attr_at(6 + ch, 1), c.attrs[ch]) << c.keys << " channel " << ch + 1;
  }
}

// The jukebox's "dmp -l NAME" plays every subsong, as openmpt123 does, and
// a setting of the environment through the whole program.
TEST_F(Dmp, AllSubsongsAndASettingEqualOpenmpt123) {
  const std::string module = audio_test::write_it(audio_test::three_song_module());
  drive_.write_file("PACK\\DRAVMODZ\\three.it", module);
  audio_test::TempDir out;
  out.write("three.it", module);
  struct Case {
    const char* variable;
    const char* value;
    const char* option;
  } cases[] = {{"", "", ""}, {"PACK_AUDIO_STEREO", "30", "--stereo 30"}};
  for (const Case& c : cases) {
    Drive::Options o;
    o.start_dir = "\\PACK\\DRAVMODZ";
    o.env["PACK_AUDIO"] = "wav:" + out.file("dmp.wav");
    if (*c.variable) o.env[c.variable] = c.value;
    o.timeout_seconds = 30;
    harness::Result r = drive_.run(harness::bin_path("dmp"), o, {"-l", "three"});
    EXPECT_EQ(r.status, 0) << r.errors;
    audio_test::WavFile ours, peer;
    std::string error;
    ASSERT_TRUE(audio_test::read_wav(out.file("dmp.wav"), ours, &error)) << error;
    ASSERT_TRUE(audio_test::peer_render(out.file("three.it"), 48000, 2, peer, &error, c.option)) << error;
    EXPECT_EQ(ours.frames(), peer.frames()) << c.option;
    EXPECT_TRUE(ours.data == peer.data) << c.option;
  }
}

TEST_F(Dmp, BadInputIsOneLineAndACleanReturn) {
  drive_.write_file("PACK\\DRAVMODZ\\empty.mod", "");
  drive_.write_file("PACK\\DRAVMODZ\\text.txt", "no module\r\n");
  drive_.make_dir("PACK\\DRAVMODZ\\dir.mod");
  const std::string mod = harness::read_file(audio_test::corpus_module("roadblas.xm"));
  drive_.write_file("PACK\\DRAVMODZ\\cut.xm", mod.substr(0, mod.size() / 3));
  struct Case {
    std::vector<std::string> args;
    int status;
    const char* line;  // row 0, "" to skip
  } cases[] = {
      {{"-l", "empty"}, 1, "empty: no module (empty.mod: empty file)"},
      {{"-l", "text"}, 1, "text: no module (text.txt: not a module)"},
      {{"-l", "dir"}, 1, "dir: no module (dir.mod: is a directory)"},
      {{"-l", "gone"}, 1, "gone: no module of that name"},
      {{"-l"}, 1, "Usage: dmp [-l] MODULE"},
      {{"-l", "a", "b"}, 1, "Usage: dmp [-l] MODULE"},
      {{"-l", "cut"}, 0, ""},  // a truncated module plays what it has
  };
  for (const Case& c : cases) {
    audio_test::TempDir out;
    auto begin = std::chrono::steady_clock::now();
    harness::Result r = run(c.args, "wav:" + out.file("x.wav"));
    EXPECT_FALSE(r.timed_out);
    EXPECT_LT(std::chrono::steady_clock::now() - begin, std::chrono::seconds(20));
    EXPECT_EQ(r.status, c.status) << c.line;
    if (*c.line) {
      EXPECT_EQ(trimmed(r.row_text(0)), c.line);
      EXPECT_EQ(trimmed(r.row_text(1)), "");
    }
    EXPECT_EQ(r.errors, "");
  }
}

TEST_F(Dmp, BreakKeyStopsTheMusicAndClosesTheFile) {
  add_module("ode2ptk.mod", "ode.mod");
  audio_test::TempDir out;
  harness::Result r = run({"-l", "ode"}, "wav:" + out.file("x.wav"), "\x1c");
  EXPECT_EQ(r.status, 255);
  audio_test::WavFile wav;
  std::string error;
  ASSERT_TRUE(audio_test::read_wav(out.file("x.wav"), wav, &error)) << error;
  // Closed by the exit handler: the header counts every byte written.
  EXPECT_EQ(wav.data.size() + 44, fs::file_size(out.file("x.wav")));
}

}  // namespace
