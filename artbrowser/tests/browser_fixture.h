// A pack directory on a test drive as the browser finds it: the banner
// "pack.dvk", the catalogue's pictures in dravsi and, in dravgif, a stand-in
// for the viewer that notes where it was started. Also the keys of the
// browser's roads, and what its pages must show.
#pragma once
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "content.h"
#include "harness.h"
#include "terminal_keys.h"

namespace browser_test {

using harness::Drive;
using harness::LoggedLine;
using harness::Result;
using Lines = std::vector<LoggedLine>;

const std::string kPackDir = "C:\\DRAVPACK";
const std::string kArtDir = kPackDir + "\\DRAVSI";
const std::string kGifDir = kPackDir + "\\DRAVGIF";
const std::string kClock = "12:34:56.78";

// --- The pack directory -------------------------------------------------

// Six rows of banner above the menu, as the pack's own banner sits.
inline const std::string kBannerRows[] = {
    "  ####   ####    ###   #   #",  "  #   #  #   #  #   #  #   #",
    "  #   #  ####   #####  #   #",  "  #   #  #  #   #   #   # #",
    "  ####   #   #  #   #    #      A R T   P A C K", "  ----------------------------------------------"};

inline std::string banner_file() {
  std::string s;
  const char* colours[] = {"\x1b[1;31m", "\x1b[0;33m", "\x1b[1;33m", "\x1b[1;32m", "\x1b[1;36m", "\x1b[0;34m"};
  for (int i = 0; i < 6; ++i) s += std::string(colours[i]) + kBannerRows[i] + "\r\n";
  return s + "\x1b[0m";
}

inline std::string picture_text(std::string_view name) { return "PICTURE " + std::string(name); }

inline const pack_content::ArtEntry& entry(int page, int item) {
  return pack_content::kArtCatalogue[page - 1][item - 1];
}

inline std::string title_text(const pack_content::Chunks& c) {
  std::string t;
  for (auto p : c.piece) t += p;
  return t;
}

struct PackParts {
  bool banner = true;
  bool art_dir = true;   // dravsi with every picture of the catalogue
  bool gif_dir = true;   // dravgif with the viewer stand-in
};

inline void make_pack(const Drive& d, PackParts parts = {}) {
  d.make_dir("DRAVPACK");
  if (parts.banner) d.write_file("DRAVPACK/pack.dvk", banner_file());
  if (parts.art_dir) {
    d.make_dir("DRAVPACK/dravsi");
    for (const auto& page : pack_content::kArtCatalogue)
      for (const auto& e : page)
        d.write_file("DRAVPACK/dravsi/" + std::string(e.picture) + ".ans",
                     "\x1b[2;10H\x1b[1;33;44m" + picture_text(e.picture) + "\x1b[0m\r\n");
  }
  if (parts.gif_dir) {
    d.make_dir("DRAVPACK/dravgif");
    d.write_file("DRAVPACK/dravgif/cshow.exe", "#!/bin/sh\npwd > \"$DOS_DRIVE_C/cshow.ran\"\n");
    chmod(d.host("DRAVPACK/dravgif/cshow.exe").c_str(), 0755);
  }
}

// --- Keys -----------------------------------------------------------------

inline std::string repeat(const std::string& s, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += s;
  return out;
}
inline std::string choose(int item) { return repeat(terminal_key::Down, item - 1) + terminal_key::Enter; }  // from the marker on item 1
inline std::string to_page(int page) { return repeat(choose(4), page - 1); }       // "More!" from page 1
inline std::string exit_keys() { return terminal_key::Up + terminal_key::Enter; }                            // item 1 up to item 5

// --- Command lines --------------------------------------------------------

inline Lines operator+(Lines a, const Lines& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}
inline Lines times(const Lines& l, int n) {
  Lines out;
  for (int i = 0; i < n; ++i) out = out + l;
  return out;
}
inline const Lines kStart = {{kPackDir, "cls"}, {kPackDir, "cd dravsi"}};
inline const Lines kDraw = {{kArtDir, "cls"}, {kArtDir, "type ..\\pack.dvk"}};
inline const Lines kEnd = {{kArtDir, "cd.."}};
inline const Lines kSlideshow = {{kArtDir, "cls"}, {kArtDir, "cd.."}, {kPackDir, "cd dravgif"}, {kGifDir, "cshow"}};
inline Lines picture(std::string_view name, const std::string& dir = kArtDir) {
  return {{dir, "cls"}, {dir, "type " + std::string(name) + ".ans"}, {dir, "pause"}};
}

// --- Runs -----------------------------------------------------------------

inline Drive::Options options(const std::string& keys) {
  Drive::Options o;
  o.keys = keys;
  o.start_dir = "\\DRAVPACK";
  o.clock = kClock;
  o.timeout_seconds = 30;
  return o;
}

inline Result run_gifs(const Drive& d, const std::string& keys, const std::string& program = "gifs") {
  return d.run(harness::bin_path(program), options(keys));
}

// The browser started as the front end starts it, as "gifs.exe" in the pack
// directory, and followed by a "cd" of its caller: that line's directory is
// the one the browser left current. The lines are the browser's own.
struct CallerRun {
  Result result;
  Lines browser_lines;
  std::string left_in;  // DOS directory of the caller's next line
};

inline CallerRun run_from_caller(const Drive& d, const std::string& keys) {
  // A copy on the drive: a link to the build would lead out of the drive,
  // which the interpreter refuses to start.
  std::filesystem::copy_file(harness::bin_path("gifs"), d.host("DRAVPACK") + "/gifs.exe",
                             std::filesystem::copy_options::overwrite_existing);
  CallerRun run;
  run.result = d.run(harness::bin_path("browser_caller"), options(keys), {"gifs.exe", "cd"});
  const Lines& all = run.result.lines;
  EXPECT_GE(all.size(), 2u);
  if (all.size() < 2) return run;
  EXPECT_EQ(all.front(), (LoggedLine{kPackDir, "gifs.exe"}));
  EXPECT_EQ(all.back().line, "cd");
  run.browser_lines.assign(all.begin() + 1, all.end() - 1);
  run.left_in = all.back().dir;
  return run;
}

// --- Screens --------------------------------------------------------------

struct PaletteSeen {
  int colour1 = -1, colour2 = -1, colour3 = -1;
  bool operator==(const PaletteSeen&) const = default;
};

inline int foreground(const Result& r, int row, int col) { return r.attr_at(row, col) & 0x0F; }

// Checks that the screen holds page `page`: the marker on item 1 alone, the
// five items at column 27 of rows 8..16, each piece of each label in its
// colour of one palette that keeps the kit's rule. Gives that palette.
inline PaletteSeen expect_page(const Result& r, int page) {
  SCOPED_TRACE("page " + std::to_string(page));
  PaletteSeen p;
  p.colour1 = foreground(r, 7, 26);
  const auto& first = entry(page, 1).title.piece;
  p.colour2 = foreground(r, 7, 26 + static_cast<int>(first[0].size()));
  p.colour3 = foreground(r, 7, 26 + static_cast<int>(first[0].size() + first[1].size()));
  EXPECT_TRUE(p.colour2 >= 1 && p.colour2 <= 5) << p.colour2;
  EXPECT_TRUE((p.colour1 == 8 && p.colour3 == p.colour2 + 8) || (p.colour1 == p.colour2 + 8 && p.colour3 == 8))
      << p.colour1 << " " << p.colour2 << " " << p.colour3;

  EXPECT_EQ(r.text_at(7, 24, 2), "\xAF\xAF");
  EXPECT_EQ(foreground(r, 7, 24), p.colour1);
  EXPECT_EQ(foreground(r, 7, 25), p.colour1);
  for (int row : {9, 11, 13, 15}) EXPECT_EQ(r.text_at(row, 24, 2), "  ") << "row " << row + 1;

  const pack_content::Chunks kMore = {{"M", "o", "r", "e", "!"}}, kGifs = {{"G", "i", "f", "s", "!"}},
                             kExit = {{"E", "x", "i", "t", "!"}};
  const pack_content::Chunks* items[5] = {&entry(page, 1).title, &entry(page, 2).title, &entry(page, 3).title,
                                          page < 8 ? &kMore : &kGifs, &kExit};
  const int colours[5] = {p.colour1, p.colour2, p.colour3, p.colour2, p.colour1};
  for (int item = 1; item <= 5; ++item) {
    int row = 2 * item + 5, col = 26;
    EXPECT_EQ(r.text_at(row, col, static_cast<int>(title_text(*items[item - 1]).size())), title_text(*items[item - 1]))
        << "item " << item;
    for (int k = 0; k < 5; ++k)
      for (size_t i = 0; i < items[item - 1]->piece[k].size(); ++i, ++col)
        EXPECT_EQ(foreground(r, row, col), colours[k]) << "item " << item << " piece " << k + 1 << " column " << col + 1;
  }
  return p;
}

inline void expect_banner(const Result& r) {
  for (int row = 0; row < 6; ++row)
    EXPECT_EQ(r.text_at(row, 0, static_cast<int>(kBannerRows[row].size())), kBannerRows[row]) << "banner row " << row + 1;
}

inline bool screen_is_blank(const Result& r) {
  for (int row = 0; row < 25; ++row)
    if (r.text_at(row, 0, 80) != std::string(80, ' ')) return false;
  return true;
}

inline bool screen_has(const Result& r, const std::string& text) {
  for (int row = 0; row < 25; ++row)
    if (r.text_at(row, 0, 80).find(text) != std::string::npos) return true;
  return false;
}

}  // namespace browser_test
