// The generated pack tree, checked with the peers a user's machine has:
// the console's own stream interpreter and ansilove for the pictures and
// the banner, openmpt123 and libopenmpt for the modules, FFmpeg for the
// animations, Python's PIL for the GIFs.
#include <gtest/gtest.h>

#include "device_settings.h"

#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <libopenmpt/libopenmpt.hpp>
#include <set>
#include <sstream>

#include "animations.h"
#include "content.h"
#include "pictures.h"
#include "test_tools.h"

namespace fs = std::filesystem;
using testing_tools::shell_quoted;
using testing_tools::read_file;
using testing_tools::run;

namespace {

const std::string kTree = PACK_TREE_DIR;

std::string joined(const pack_content::Chunks& c) {
  std::string s;
  for (auto p : c.piece) s += p;
  return s;
}
std::string work_of(const std::string& title) { return title.substr(0, title.rfind(" by ")); }

std::string trimmed(std::string s) {
  while (!s.empty() && (s.back() == ' ' || s.back() == '\0')) s.pop_back();
  return s;
}

struct Sauce {
  bool present = false;
  std::string title, author, group;
  int lines = 0;
};
Sauce sauce_of(const std::string& bytes) {
  Sauce s;
  if (bytes.size() < 129 || bytes.compare(bytes.size() - 128, 7, "SAUCE00") != 0) return s;
  std::string r = bytes.substr(bytes.size() - 128);
  s.present = bytes[bytes.size() - 129] == '\x1a';
  s.title = trimmed(r.substr(7, 35));
  s.author = trimmed(r.substr(42, 20));
  s.group = trimmed(r.substr(62, 20));
  s.lines = uint8_t(r[98]) | uint8_t(r[99]) << 8;
  return s;
}

// --- ANSI pictures --------------------------------------------------------

TEST(Pictures, EveryCatalogueEntryHasItsSignedPicture) {
  std::set<std::string> contents;
  for (const auto& page : pack_content::kArtCatalogue)
    for (const auto& e : page) {
      std::string path = kTree + "/dravsi/" + std::string(e.picture) + ".ans";
      ASSERT_TRUE(fs::exists(path)) << path;
      std::string bytes = read_file(path);
      EXPECT_GT(bytes.size(), 1500u) << path;
      EXPECT_LT(bytes.size(), 64000u) << path;
      Sauce s = sauce_of(bytes);
      ASSERT_TRUE(s.present) << path;
      EXPECT_EQ(s.author, e.artist) << path;
      EXPECT_EQ(s.title, work_of(joined(e.title))) << path;
      EXPECT_EQ(s.group, "DRAV");
      EXPECT_GE(s.lines, 20);
      EXPECT_LE(s.lines, 60);
      contents.insert(bytes.substr(0, bytes.size() - 129));
    }
  EXPECT_EQ(contents.size(), 24u) << "every picture is drawn on its own";
}

TEST(Pictures, TypeShowsThemWithinTheScreenAndResetsTheColours) {
  for (const auto& page : pack_content::kArtCatalogue)
    for (const auto& e : page) {
      std::string bytes = read_file(kTree + "/dravsi/" + std::string(e.picture) + ".ans");
      Sauce s = sauce_of(bytes);
      testing_tools::Typed t = testing_tools::type_onto_screen(bytes);
      EXPECT_EQ(t.model.attr, 0x07) << e.picture;
      if (s.lines <= 24) {
        // One screen: nothing scrolls, and the line break after "type"
        // and the "pause" prompt still fit below it.
        EXPECT_EQ(t.scrolls, 0) << e.picture;
        EXPECT_LE(t.model.row, 23) << e.picture;
      } else {
        EXPECT_EQ(t.scrolls, s.lines - 25) << e.picture << ": the last row is left at the bottom";
      }
      int drawn = 0;
      for (auto& row : t.model.cells)
        for (auto& c : row) drawn += c.ch != ' ' || (c.attr & 0x70) != 0;
      EXPECT_GT(drawn, 600) << e.picture << " is a picture, not a few lines";
    }
}

// The art browser types a picture, then the line break of its command and
// the "pause" prompt: a picture taller than 24 rows scrolls, and only its
// last 24 rows stay. The title must be among them. Where the title lies is
// what changes when the painter is given none; a picture that writes its
// name itself must fit.
TEST(Pictures, EveryTitleStaysOnTheScreen) {
  for (const auto& page : pack_content::kArtCatalogue)
    for (const auto& e : page) {
      art::Painter painter = art::painter_for(e.picture);
      ASSERT_NE(painter, nullptr) << e.picture;
      const std::string work = work_of(joined(e.title));
      const art::Canvas titled = painter({work, e.artist}), untitled = painter({"", e.artist});
      ASSERT_EQ(titled.rows(), untitled.rows()) << e.picture;
      int first = -1, last = -1;
      for (int y = 0; y < titled.rows(); ++y)
        for (int x = 0; x < art::kCols; ++x)
          if (!(titled.at(x, y) == untitled.at(x, y))) {
            if (first < 0) first = y;
            last = y;
          }
      if (first < 0) {
        // A logo that draws its own name: the whole picture must stay.
        EXPECT_LE(titled.rows(), 24) << e.picture << ": its title is part of the art, and scrolls away";
        continue;
      }
      EXPECT_GE(first, titled.rows() - 24) << e.picture << ": its title scrolls away (rows " << first << " to "
                                           << last << " of " << titled.rows() << ")";
    }
}

// The width and height of a PNG, from its IHDR.
std::pair<int, int> png_size(const std::string& png) {
  auto be32 = [&](size_t at) {
    return int(uint8_t(png[at])) << 24 | int(uint8_t(png[at + 1])) << 16 | int(uint8_t(png[at + 2])) << 8 |
           int(uint8_t(png[at + 3]));
  };
  if (png.size() < 24 || png.compare(1, 3, "PNG") != 0) return {0, 0};
  return {be32(16), be32(20)};
}

TEST(Pictures, AnsiloveRendersEveryPictureAtItsHeight) {
  std::string out = ::testing::TempDir() + "/packgen_ansilove_" + std::to_string(getpid()) + ".png";
  for (const auto& page : pack_content::kArtCatalogue)
    for (const auto& e : page) {
      std::string path = kTree + "/dravsi/" + std::string(e.picture) + ".ans";
      auto r = run("ansilove -q -o " + shell_quoted(out) + " " + shell_quoted(path) + " 2>&1");
      ASSERT_EQ(r.status, 0) << r.out;
      auto [w, h] = png_size(read_file(out));
      EXPECT_TRUE(w == 640 || w == 720) << e.picture << " width " << w;
      EXPECT_EQ(h, sauce_of(read_file(path)).lines * 16) << e.picture;
    }
  fs::remove(out);
}

// --- The banner -----------------------------------------------------------

TEST(Banner, StaysOnTheScreenAndLeavesTheMenuAreaDark) {
  std::string bytes = read_file(kTree + "/pack.dvk");
  ASSERT_FALSE(bytes.empty());
  testing_tools::Typed t = testing_tools::type_onto_screen(bytes + "\r\n");  // as RunCommand ends it
  EXPECT_EQ(t.scrolls, 0);
  EXPECT_EQ(t.model.attr, 0x07) << "the labels are written in the colours the banner leaves";
  // 0-based: the menu labels (rows 8-16 from column 25, up to 60), the
  // sound-card question (row 10 from column 30) and the jukebox's notice
  // (row 12 from column 23) must lie on plain black.
  auto dark = [&](int row, int col) {
    auto c = t.model.cells[row][col];
    return c.ch == ' ' && (c.attr & 0x70) == 0;
  };
  for (int row = 7; row <= 15; ++row)
    for (int col = 24; col <= 60; ++col) EXPECT_TRUE(dark(row, col)) << "row " << row + 1 << " column " << col + 1;
  for (int col = 22; col <= 56; ++col) EXPECT_TRUE(dark(11, col)) << "column " << col + 1;
  for (int col = 29; col <= 56; ++col) EXPECT_TRUE(dark(9, col)) << "column " << col + 1;
  int drawn = 0;
  for (auto& row : t.model.cells)
    for (auto& c : row) drawn += c.ch != ' ' || (c.attr & 0x70) != 0;
  EXPECT_GT(drawn, 700) << "the banner is drawn around the menu";
}

// --- The banner and the pictures -------------------------------------------

// The text art is written to terminals: a control code in it acts there
// (BEL rings, BS and TAB move the cursor) instead of showing a glyph. Only
// ESC, CR and LF belong in the stream; the SAUCE record follows its EOF.
TEST(TextArt, HoldsNoControlCodesButEscapesAndLineBreaks) {
  std::vector<std::string> files = {kTree + "/pack.dvk"};
  for (const auto& page : pack_content::kArtCatalogue)
    for (const auto& e : page) files.push_back(kTree + "/dravsi/" + std::string(e.picture) + ".ans");
  for (const std::string& path : files) {
    std::string bytes = read_file(path);
    ASSERT_FALSE(bytes.empty()) << path;
    if (sauce_of(bytes).present) bytes.resize(bytes.size() - 129);
    std::set<int> codes;
    for (unsigned char b : bytes)
      if (b < 32 && b != 27 && b != '\r' && b != '\n') codes.insert(b);
    if (!codes.empty()) ADD_FAILURE() << path << " holds control code " << *codes.begin();
  }
}

// --- Modules --------------------------------------------------------------

struct SongFile {
  std::string name;
  std::string path;
  std::string title;
};

std::vector<SongFile> song_files() {
  std::vector<SongFile> v;
  for (const auto& s : pack_content::kSongTable) {
    std::string base(s.base_name);
    for (const char* ext : {".mod", ".s3m", ".it"})
      if (fs::exists(kTree + "/dravmodz/" + base + ext))
        v.push_back({base, kTree + "/dravmodz/" + base + ext, work_of(joined(s.title))});
  }
  v.push_back({"dravtro.mus", kTree + "/dravtro/dravtro.mus", ""});
  return v;
}

TEST(Modules, EverySongHasExactlyOneModule) {
  auto files = song_files();
  EXPECT_EQ(files.size(), 9u);
  std::set<std::string> names;
  for (auto& f : files) names.insert(f.name);
  EXPECT_EQ(names.size(), 9u);
}

TEST(Modules, Openmpt123ReadsEveryModule) {
  for (const SongFile& f : song_files()) {
    auto r = run("openmpt123 --info " + shell_quoted(f.path) + " 2>&1");
    EXPECT_EQ(r.out.find("error"), std::string::npos) << f.path << "\n" << r.out;
    bool mod = f.path.ends_with(".mod");
    const std::string type = mod ? "mod" : f.path.ends_with(".it") ? "it" : "s3m";
    EXPECT_NE(r.out.find("Type.......: " + type), std::string::npos) << r.out;
    if (mod) {
      EXPECT_NE(r.out.find("Channels...: 4"), std::string::npos) << r.out;
    }
    if (!f.title.empty()) {
      EXPECT_NE(r.out.find("Title......: " + f.title), std::string::npos) << r.out;
    }
  }
}

TEST(Modules, NoneRendersSilent) {
  for (const SongFile& f : song_files()) {
    std::string bytes = read_file(f.path);
    openmpt::module m(std::vector<char>(bytes.begin(), bytes.end()));
    constexpr int kRate = 22050, kWindow = 8 * kRate;
    std::vector<float> left(kWindow), right(kWindow);
    std::vector<double> windows;
    double total = 0;
    long frames = 0;
    for (;;) {
      size_t n = m.read(kRate, kWindow, left.data(), right.data());
      if (n == 0) break;
      double sum = 0;
      for (size_t i = 0; i < n; ++i) sum += left[i] * left[i] + right[i] * right[i];
      total += sum;
      frames += long(n);
      if (n == size_t(kWindow)) windows.push_back(std::sqrt(sum / double(2 * n)));
    }
    ASSERT_GT(frames, 10 * kRate) << f.path;
    EXPECT_GT(std::sqrt(total / double(2 * frames)), 0.03) << f.path;
    for (size_t w = 0; w < windows.size(); ++w)
      EXPECT_GT(windows[w], 0.01) << f.path << ": silent from " << w * 8 << " s";
  }
}

// One player song has a second subsong and a song message, so that the
// player's subsong keys and message view have something to show.
TEST(Modules, APlayerSongHasTwoSubsongsAndAMessage) {
  int found = 0;
  for (const SongFile& f : song_files()) {
    if (!f.path.ends_with(".it")) continue;
    ++found;
    auto r = run("openmpt123 --info " + shell_quoted(f.path) + " 2>&1");
    EXPECT_NE(r.out.find("Subsongs...: 2"), std::string::npos) << r.out;
    const std::string bytes = read_file(f.path);
    openmpt::module m(std::vector<char>(bytes.begin(), bytes.end()));
    EXPECT_NE(m.get_metadata("message_raw").find("Greetings to all who listen"), std::string::npos);
    // Both are offered by the player: each long enough.
    for (int i = 0; i < 2; ++i) {
      m.select_subsong(i);
      EXPECT_GT(m.get_duration_seconds(), 10) << i;
    }
    bool player = false;
    for (const auto& s : pack_content::kSongTable)
      player |= s.base_name == f.name && s.path == pack_content::SongPath::Player;
    EXPECT_TRUE(player) << f.name;
  }
  EXPECT_EQ(found, 1);
}

TEST(Modules, RunnerSongsCarryTheNowPlayingProgram) {
  std::string program = read_file(NOWPLAY_SHIPPED);
  ASSERT_FALSE(program.empty());
  for (const auto& s : pack_content::kSongTable) {
    std::string dvk = kTree + "/dravmodz/" + std::string(s.base_name) + ".dvk";
    if (s.path == pack_content::SongPath::Player) {
      EXPECT_FALSE(fs::exists(dvk)) << dvk;
      continue;
    }
    ASSERT_TRUE(fs::exists(dvk)) << dvk;
    EXPECT_TRUE((fs::status(dvk).permissions() & fs::perms::owner_exec) != fs::perms::none);
    EXPECT_EQ(read_file(dvk), program);
  }
  for (std::string_view b : pack_content::kBackgroundModules) {
    bool found = false;
    for (const auto& s : pack_content::kSongTable)
      found |= s.base_name == b && s.path == pack_content::SongPath::Runner;
    EXPECT_TRUE(found) << b << " is a background module and a runner song";
  }
}

// --- Animations and GIFs ---------------------------------------------------

// How long each plays is what FFmpeg reads from the file: the frames it
// decodes at the rate the header's speed gives.
TEST(Animations, FfmpegDecodesBothWithTheirFramesSizeAndLength) {
  for (auto [name, frames] : {std::pair{"dravtro.dvk", images::kIntroFrames}, std::pair{"dravend.dvk", images::kOutroFrames}}) {
    std::string path = kTree + "/dravtro/" + name;
    auto r = run("ffprobe -v error -f flic -count_frames -select_streams v:0 -show_entries "
                 "stream=codec_name,width,height,r_frame_rate,nb_read_frames -of csv=p=0 " + shell_quoted(path) +
                 " 2>&1");
    std::istringstream fields(r.out);
    std::string codec, width, height, rate, count;
    std::getline(fields, codec, ',');
    std::getline(fields, width, ',');
    std::getline(fields, height, ',');
    std::getline(fields, rate, ',');
    std::getline(fields, count);
    EXPECT_EQ(codec + "," + width + "," + height, "flic,320,200") << r.out;
    EXPECT_EQ(count, std::to_string(frames)) << r.out;
    int per = 0, over = 0;
    ASSERT_EQ(std::sscanf(rate.c_str(), "%d/%d", &per, &over), 2) << r.out;
    ASSERT_GT(per, 0) << r.out;
    // A few seconds each.
    const double seconds = std::stod(count) * over / per;
    EXPECT_GT(seconds, 3.0) << name;
    EXPECT_LT(seconds, 10.0) << name;
  }
}

TEST(Gifs, PilReadsEveryGifWithItsSizeAndFrames) {
  auto r = run(std::string("/usr/bin/python3 ") + GIF_CHECK_SCRIPT + " " + shell_quoted(kTree + "/dravgif") + " 2>&1");
  ASSERT_EQ(r.status, 0) << r.out;
  std::istringstream lines(r.out);
  std::string name, mode;
  int w, h, frames, palette, decoded, count = 0, animated = 0, large = 0;
  while (lines >> name >> w >> h >> mode >> frames >> palette >> decoded) {
    ++count;
    EXPECT_GE(w, 320) << name;
    EXPECT_GE(h, 200) << name;
    EXPECT_EQ(mode, "P") << name;
    EXPECT_EQ(palette, 256) << name;
    EXPECT_EQ(decoded, frames) << name;
    EXPECT_LE(name.size(), 12u) << name << " is a DOS name";
    animated += frames > 1;
    large += w > 320;
  }
  EXPECT_GE(count, 6) << r.out;
  EXPECT_GE(animated, 2);
  EXPECT_GE(large, 2);
}

// --- Device files -----------------------------------------------------------

TEST(DeviceFiles, OnePerDeviceReadByThePlayerAsThatDevice) {
  for (const char* d : {"sb", "sb20", "sbpro", "adlib", "pcspkr", "daclpt", "sdaclpt", "sbdaclpt", "stin1"}) {
    std::string text = read_file(kTree + "/dravtro/" + std::string(d) + ".cfg");
    audio::DeviceSettings settings;
    std::string problem;
    ASSERT_TRUE(audio::parse_device_settings(text, settings, &problem)) << d << ": " << problem;
    const audio::DeviceProfile* profile = audio::find_device_profile(d);
    ASSERT_NE(profile, nullptr) << d;
    EXPECT_EQ(settings.device, profile->name) << d;
    EXPECT_EQ(settings.format, profile->format) << d;
    EXPECT_EQ(settings.volume, 100) << d;
  }
}

// --- The generator itself ---------------------------------------------------

TEST(Generator, RunsAgainToTheSameBytesAndDropsStaleFiles) {
  fs::path dir = fs::path(::testing::TempDir()) / ("packgen_again_" + std::to_string(getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir / "dravsi");
  std::ofstream(dir / "dravsi" / "renamed.ans") << "an old picture";
  std::ofstream(dir / "dravsi" / "notes.txt") << "not ours";
  auto r = run(std::string(PACKGEN_PATH) + " " + shell_quoted(dir.string()) + " " + NOWPLAY_SHIPPED + " 2>&1");
  ASSERT_EQ(r.status, 0) << r.out;
  EXPECT_FALSE(fs::exists(dir / "dravsi" / "renamed.ans"));
  EXPECT_TRUE(fs::exists(dir / "dravsi" / "notes.txt"));
  fs::remove(dir / "dravsi" / "notes.txt");
  int files = 0;
  for (const auto& e : fs::recursive_directory_iterator(dir)) {
    if (!e.is_regular_file()) continue;
    ++files;
    fs::path rel = fs::relative(e.path(), dir);
    EXPECT_EQ(read_file(e.path().string()), read_file(kTree + "/" + rel.string())) << rel;
  }
  EXPECT_GT(files, 50);
  fs::remove_all(dir);
}

TEST(Generator, ReportsATreeItCannotWrite) {
  auto r = run(std::string(PACKGEN_PATH) + " /proc/packgen-cannot-write 2>&1");
  EXPECT_NE(r.status, 0);
  EXPECT_NE(r.out.find("packgen:"), std::string::npos) << r.out;
}

}  // namespace
