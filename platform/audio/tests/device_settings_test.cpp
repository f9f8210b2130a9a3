// vpreg.cfg: the nine profiles, the key=value lines, the fallbacks with
// their one note.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "device_settings.h"
#include "notes.h"
#include "wav_file.h"

namespace {

using audio::DeviceSettings;
using audio::SampleFormat;

std::vector<std::string> g_notes;
void keep_note(std::string_view line) { g_notes.emplace_back(line); }

class NotesKept : public testing::Test {
 protected:
  void SetUp() override {
    g_notes.clear();
    audio::set_note_sink(keep_note);
  }
  void TearDown() override { audio::set_note_sink(nullptr); }
};

TEST(DeviceProfiles, NineDevicesThatSoundDifferent) {
  const char* names[] = {"sb", "sb20", "sbpro", "adlib", "pcspkr", "daclpt", "sdaclpt", "sbdaclpt", "stin1"};
  for (int i = 0; i < 9; ++i) {
    EXPECT_STREQ(audio::kDeviceProfiles[i].name, names[i]);
    EXPECT_TRUE(audio::kDeviceProfiles[i].format.valid()) << names[i];
    for (int j = 0; j < i; ++j)
      EXPECT_NE(audio::kDeviceProfiles[i].format, audio::kDeviceProfiles[j].format)
            << names[i] << " sounds like " << names[j];
  }
  EXPECT_EQ(audio::find_device_profile("sb")->format, (SampleFormat{22050, 1, 8}));
  EXPECT_EQ(audio::find_device_profile("SBPRO")->format, (SampleFormat{22050, 2, 8}));
  EXPECT_EQ(audio::find_device_profile("daclpt")->format, (SampleFormat{16000, 1, 8}));
  EXPECT_EQ(audio::find_device_profile("gus"), nullptr);
}

TEST(DeviceSettingsText, KeysValuesAndProblems) {
  struct Case {
    const char* text;
    DeviceSettings expected;
    const char* problem;  // "" when the text is all good
  } cases[] = {
      {"device=sbpro\r\n", {"sbpro", {22050, 2, 8}, 100}, ""},
      {"; intro\n# comment\n\n  Device = PCSPKR \nvolume=40", {"pcspkr", {18000, 1, 6}, 40}, ""},
      {"rate=8000\ndevice=sb\nchannels=2\nbits=4\n", {"sb", {8000, 2, 4}, 100}, ""},
      {"device=sb\ncolour=blue\n", {"sb", {22050, 1, 8}, 100}, ""},
      {"", {"default", {44100, 2, 16}, 100}, ""},
      {"device=gus\nvolume=70\n", {"default", {44100, 2, 16}, 70}, "line 1: unknown device \"gus\""},
      {"device=sb\nvolume=150\n", {"sb", {22050, 1, 8}, 100}, "line 2: bad volume \"150\""},
      {"device=sb\nrate=fast\n", {"sb", {22050, 1, 8}, 100}, "line 2: bad rate \"fast\""},
      {"device=sb\nchannels=4\n", {"sb", {22050, 1, 8}, 100}, "line 2: bad channels \"4\""},
      {"device=sb\nbits=0\n", {"sb", {22050, 1, 8}, 100}, "line 2: bad bits \"0\""},
      {"sb\n", {"default", {44100, 2, 16}, 100}, "line 1: no key=value"},
  };
  for (const Case& c : cases) {
    DeviceSettings s;
    std::string problem;
    EXPECT_EQ(audio::parse_device_settings(c.text, s, &problem), std::string(c.problem).empty()) << c.text;
    EXPECT_EQ(problem, c.problem) << c.text;
    EXPECT_EQ(s, c.expected) << c.text;
  }
}

TEST_F(NotesKept, FileFallbacksGiveOneNote) {
  audio_test::TempDir dir;
  // A good file: no note.
  dir.write("good.cfg", audio::device_settings_text(audio::kDeviceProfiles[2]));
  EXPECT_EQ(audio::read_device_settings(dir.file("good.cfg")).device, "sbpro");
  EXPECT_TRUE(g_notes.empty());

  struct Case {
    const char* name;
    const char* content;  // nullptr: the file is missing
    const char* device;
    const char* note_start;
  } cases[] = {
      {"missing.cfg", nullptr, "default", "missing.cfg: No such file or directory; using default"},
      {"binary.cfg", "\x01\x02\x00\x03", "default", "binary.cfg: not a settings file; using default"},
      {"bad.cfg", "device=sb\nvolume=loud\n", "sb", "bad.cfg: line 2: bad volume \"loud\"; using sb"},
  };
  for (const Case& c : cases) {
    g_notes.clear();
    if (c.content) dir.write(c.name, std::string(c.content, c.content[0] == 1 ? 4 : std::strlen(c.content)));
    DeviceSettings s = audio::read_device_settings(dir.file(c.name));
    EXPECT_EQ(s.device, c.device) << c.name;
    ASSERT_EQ(g_notes.size(), 1u) << c.name;
    EXPECT_NE(g_notes[0].find(c.note_start), std::string::npos) << g_notes[0];
  }
  g_notes.clear();
  std::filesystem::create_directory(dir.file("dir.cfg"));
  EXPECT_EQ(audio::read_device_settings(dir.file("dir.cfg")).device, "default");
  EXPECT_EQ(g_notes.size(), 1u);
}

TEST(DeviceSettingsText, ShippedFilesReadBack) {
  for (const audio::DeviceProfile& p : audio::kDeviceProfiles) {
    DeviceSettings s;
    ASSERT_TRUE(audio::parse_device_settings(audio::device_settings_text(p), s, nullptr)) << p.name;
    EXPECT_EQ(s.device, p.name);
    EXPECT_EQ(s.format, p.format);
  }
}

}  // namespace
