// Bad input to the engine: damaged, truncated, empty, no module, a
// directory. Each gives a one-line reason or plays to an end; none crashes
// or hangs.
#include <gtest/gtest.h>

#include <filesystem>

#include "harness.h"
#include "module_engine.h"
#include "wav_file.h"

namespace {

using audio::ModuleEngine;

// Plays a loaded module to its end, with a bound well past any corpus song.
std::size_t frames_to_end(ModuleEngine& engine) {
  std::vector<int16_t> buffer(2 * 4096);
  std::size_t total = 0;
  for (int i = 0; i < 48000 / 4096 * 60 * 20; ++i) {
    std::size_t n = engine.render({48000, 2, 16}, buffer.data(), 4096);
    total += n;
    if (n < 4096) return total;
  }
  ADD_FAILURE() << "no end after 20 minutes of sound";
  return total;
}

TEST(ModuleEngine, BadInputGivesOneLine) {
  audio_test::TempDir dir;
  const std::string mod = harness::read_file(audio_test::corpus_module("ode2ptk.mod"));
  dir.write("empty.mod", "");
  dir.write("text.mod", "This is a text file and no module at all.\r\n");
  std::string garbled = mod;
  garbled.replace(1080, 4, "????");  // the format tag of a 31-sample module
  dir.write("garbled.mod", garbled);
  std::filesystem::create_directory(dir.file("dir.mod"));
  struct Case {
    const char* name;
    const char* reason;
  } cases[] = {
      {"empty.mod", "empty file"},
      {"text.mod", "not a module"},
      {"garbled.mod", "not a module"},
      {"dir.mod", "is a directory"},
      {"missing.mod", "not found"},
  };
  for (const Case& c : cases) {
    std::string error;
    EXPECT_EQ(ModuleEngine::load(dir.file(c.name), &error), nullptr) << c.name;
    EXPECT_EQ(error, c.reason) << c.name;
  }
}

TEST(ModuleEngine, TruncatedModulesLoadOrSayWhy) {
  // Cuts through the headers, the pattern data and the sample data of each
  // format: the decoder is lenient and plays what is there.
  audio_test::TempDir dir;
  for (const std::string& name : audio_test::corpus_modules()) {
    const std::string bytes = harness::read_file(audio_test::corpus_module(name));
    for (double part : {0.005, 0.1, 0.5, 0.9}) {
      const std::string cut = dir.file("cut_" + name);
      dir.write("cut_" + name, bytes.substr(0, static_cast<std::size_t>(bytes.size() * part)));
      std::string error;
      auto engine = ModuleEngine::load(cut, &error);
      if (!engine) {
        EXPECT_FALSE(error.empty()) << name << " at " << part;
        EXPECT_EQ(error.find('\n'), std::string::npos);
        continue;
      }
      EXPECT_GT(frames_to_end(*engine), 0u) << name << " at " << part;
    }
  }
}

TEST(ModuleEngine, InfoAndPositionOfACorpusModule) {
  std::string error;
  auto engine = ModuleEngine::load(audio_test::corpus_module("ode2ptk.mod"), &error);
  ASSERT_NE(engine, nullptr) << error;
  const audio::ModuleInfo& info = engine->info();
  EXPECT_EQ(info.title, "Ode to Protracker");
  EXPECT_EQ(info.format_short, "mod");
  EXPECT_EQ(info.channels, 4);
  EXPECT_EQ(info.orders, 18);
  EXPECT_NEAR(info.duration, 85.47, 0.01);  // openmpt123 --info: 01:25.470
  EXPECT_EQ(info.sample_names.size(), 31u);

  std::vector<int16_t> buffer(2 * 48000);
  engine->render({48000, 2, 16}, buffer.data(), 48000);
  audio::ModulePosition p = engine->position();
  EXPECT_NEAR(p.seconds, 1.0, 0.05);
  EXPECT_EQ(p.levels.size(), 4u);
  EXPECT_EQ(p.rows, 64);
  engine->seek_order(5);
  EXPECT_EQ(engine->position().order, 5);
  EXPECT_EQ(engine->position().row, 0);
  engine->seek_order(1000);
  EXPECT_EQ(engine->position().order, 17);
  engine->seek_order(-3);
  EXPECT_EQ(engine->position().order, 0);
}

}  // namespace
