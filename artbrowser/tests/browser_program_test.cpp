// The browser run as the front end runs it: a pack directory on a test
// drive, scripted keys, every command line with the DOS directory it ran
// in, and the screen read back from the console.
#include <gtest/gtest.h>

#include <strings.h>

#include <cctype>
#include <cstdio>
#include <fstream>

#include "browser_fixture.h"

namespace browser_test {
namespace {

TEST(Browser, LeavingPage1RightAfterTheStartEndsWithoutClearing) {
  for (const std::string& leave : {terminal_key::Esc, terminal_key::CtrlC}) {
    SCOPED_TRACE(leave == terminal_key::Esc ? "Esc" : "Ctrl-C");
    Drive d;
    MakePack(d);
    Result r = RunGifs(d, leave);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.lines, kStart + kDraw + kEnd);
    ExpectBanner(r);
    ExpectPage(r, 1);
  }
}

TEST(Browser, EveryPageShowsItsEntriesOverTheBanner) {
  // "More!" from page 1 up to each page; the keys end while it waits.
  for (int page = 1; page <= 8; ++page) {
    SCOPED_TRACE("page " + std::to_string(page));
    Drive d;
    MakePack(d);
    Result r = RunGifs(d, ToPage(page));
    EXPECT_EQ(r.status, 255);  // still waiting on the page when the keys ran out
    EXPECT_EQ(r.lines, kStart + Times(kDraw, page));
    ExpectBanner(r);
    ExpectPage(r, page);
  }
}

TEST(Browser, PictureChosenOnPage5IsShownThenPage5IsDrawnAgain) {
  Drive d;
  MakePack(d);
  // Item 2 chosen, so the redraw has to bring the marker back to item 1.
  Result r = RunGifs(d, ToPage(5) + Choose(2) + "x");
  EXPECT_EQ(r.status, 255);
  EXPECT_EQ(r.lines, kStart + Times(kDraw, 5) + Picture(Entry(5, 2).picture) + kDraw);
  EXPECT_NE(r.terminal.find(PictureText(Entry(5, 2).picture)), std::string::npos);
  EXPECT_NE(r.terminal.find("Press any key to continue"), std::string::npos);
  ExpectBanner(r);
  ExpectPage(r, 5);
}

TEST(Browser, EachEntryShowsItsOwnPicture) {
  for (int page = 1; page <= 8; ++page) {
    SCOPED_TRACE("page " + std::to_string(page));
    Drive d;
    MakePack(d);
    // Items 1, 2 and 3 in turn, a key for each "pause", then "Exit!".
    Result r = RunGifs(d, ToPage(page) + Choose(1) + "x" + Choose(2) + "x" + Choose(3) + "x" + ExitKeys());
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.lines, kStart + Times(kDraw, page) + Picture(Entry(page, 1).picture) + kDraw +
                           Picture(Entry(page, 2).picture) + kDraw + Picture(Entry(page, 3).picture) + kDraw + kEnd);
  }
}

TEST(Browser, LeavingAfterAPictureShowsItAgainAndDrawsThePageItWasLeftOn) {
  Drive d;
  MakePack(d);
  const std::string_view chosen = Entry(1, 3).picture;
  // Chosen on page 1; Esc and then Ctrl-C on page 2 show it again.
  const std::string keys = Choose(3) + "x" + Choose(4) + terminal_key::Esc + "x" + terminal_key::CtrlC + "x";
  Result r = RunGifs(d, keys);
  EXPECT_EQ(r.status, 255);
  EXPECT_EQ(r.lines, kStart + kDraw + Picture(chosen) + kDraw + kDraw + Picture(chosen) + kDraw + Picture(chosen) + kDraw);
  ExpectPage(r, 2);

  // "Exit!" forgets the picture: the browser ends at once.
  Result exited = RunGifs(d, keys + ExitKeys());
  EXPECT_EQ(exited.status, 0);
  EXPECT_EQ(exited.lines, r.lines + kEnd);
}

TEST(Browser, ExitOnAnyPageClearsTheScreenAndEnds) {
  for (int page = 1; page <= 8; ++page) {
    SCOPED_TRACE("page " + std::to_string(page));
    Drive d;
    MakePack(d);
    Result r = RunGifs(d, ToPage(page) + ExitKeys());
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.lines, kStart + Times(kDraw, page) + kEnd);
    EXPECT_TRUE(ScreenIsBlank(r));
  }
}

TEST(Browser, GifsOnPage8RunsTheViewerInDravgifAndEnds) {
  struct Case {
    const char* name;
    std::string keys;
    Lines lines;
  };
  const Case cases[] = {
      {"straight to page 8", ToPage(8) + Choose(4), kStart + Times(kDraw, 8) + kSlideshow + Lines{{kGifDir, "cd.."}}},
      // The slideshow forgets the picture: no picture and no page after it.
      {"after a picture on page 3", ToPage(3) + Choose(1) + "x" + Repeat(Choose(4), 5) + Choose(4),
       kStart + Times(kDraw, 3) + Picture(Entry(3, 1).picture) + Times(kDraw, 6) + kSlideshow +
           Lines{{kGifDir, "cd.."}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Drive d;
    MakePack(d);
    Result r = RunGifs(d, c.keys);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.lines, c.lines);
    std::ifstream ran(d.root() + "/cshow.ran");
    std::string where;
    std::getline(ran, where);
    EXPECT_EQ(where, d.host("DRAVPACK/dravgif"));
  }
}

TEST(Browser, KeysThatMeanNothingToTheMenuChangeNothing) {
  Drive d;
  MakePack(d);
  Result plain = RunGifs(d, terminal_key::Esc);
  struct Case {
    const char* name;
    std::string keys;
  };
  const Case cases[] = {
      {"letters", "aZqx"},          {"digits", "0159"},          {"H and P without the 0 prefix", "HPKM"},
      {"blank and tab", " \t"},     {"Right and Left", "\x1b[C\x1b[D"},
      {"Home and End", "\x1b[H\x1b[F"},  {"PgUp and PgDn", "\x1b[5~\x1b[6~"}, {"Ins and Del", "\x1b[2~\x1b[3~"},
      {"F1 and F10", "\x1bOP\x1b[21~"},  {"Ctrl-Right", "\x1b[1;5C"},
      // Moves that come round to item 1 again.
      {"Down five times", Repeat(terminal_key::Down, 5)}, {"Up five times", Repeat(terminal_key::Up, 5)}, {"Up then Down", terminal_key::Up + terminal_key::Down},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Result r = RunGifs(d, c.keys + terminal_key::Esc);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.lines, plain.lines);
    for (int row = 0; row < 25; ++row)
      for (int col = 0; col < 80; ++col) {
        const auto& got = r.screen.cells[row][col];
        const auto& want = plain.screen.cells[row][col];
        // A blank shows no foreground: an erased marker leaves blanks in the
        // marker's colour.
        uint8_t shown = got.ch == ' ' ? 0xF0 : 0xFF;
        EXPECT_TRUE(got.ch == want.ch && (got.attr & shown) == (want.attr & shown))
            << "row " << row + 1 << " column " << col + 1;
      }
  }
}

TEST(Browser, DrawnAgainAfterAPictureWithANewPalette) {
  // On a clock that moves at every reading: page 5 as first drawn, and
  // page 5 drawn again after a picture, each in one palette of the rule,
  // and not the same one.
  Drive d;
  MakePack(d);
  Result first = RunGifs(d, ToPage(5), "gifs_clockstep");
  Result again = RunGifs(d, ToPage(5) + Choose(3) + "x", "gifs_clockstep");
  EXPECT_EQ(again.lines, kStart + Times(kDraw, 5) + Picture(Entry(5, 3).picture) + kDraw);
  PaletteSeen before = ExpectPage(first, 5);
  PaletteSeen after = ExpectPage(again, 5);
  EXPECT_FALSE(before == after) << before.colour1 << " " << before.colour2 << " " << before.colour3;
}

TEST(Browser, TheCallerGetsThePackDirectoryBack) {
  struct Case {
    const char* name;
    std::string keys;
  };
  const Case cases[] = {
      {"Esc on page 1", terminal_key::Esc},
      {"Exit! on page 4 after a picture", Choose(2) + "x" + ToPage(4) + ExitKeys()},
      {"Gifs! on page 8", ToPage(8) + Choose(4)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Drive d;
    MakePack(d);
    CallerRun run = RunFromCaller(d, c.keys);
    EXPECT_EQ(run.left_in, kPackDir);
  }
}

// --- Bad input ----------------------------------------------------------------

TEST(BrowserBadInput, MissingPictureStillPausesAndLeadsBackToItsPage) {
  Drive d;
  MakePack(d);
  const std::string_view missing = Entry(2, 1).picture;
  std::remove(d.host("DRAVPACK/dravsi/" + std::string(missing) + ".ans").c_str());
  // The Enter after the picture is the one "pause" waits for: had it not
  // waited, the page would have taken it and shown the picture again.
  Result r = RunGifs(d, Choose(4) + Choose(1) + terminal_key::Enter);
  EXPECT_EQ(r.status, 255);
  EXPECT_EQ(r.lines, kStart + kDraw + kDraw + Picture(missing) + kDraw);
  EXPECT_NE(r.terminal.find("File not found"), std::string::npos);
  ExpectPage(r, 2);
}

TEST(BrowserBadInput, MissingDravsiIsReportedAndThePackDirectoryStaysCurrent) {
  const std::string_view first = Entry(1, 1).picture;
  const Lines start = {{kPackDir, "cls"}, {kPackDir, "cd dravsi"}};
  const Lines draw = {{kPackDir, "cls"}, {kPackDir, "type ..\\pack.dvk"}};
  struct Case {
    const char* name;
    std::string keys;
    Lines lines;
  };
  const Case cases[] = {
      {"Esc on page 1", terminal_key::Esc, start + draw},
      {"a picture, then Exit!", Choose(1) + "x" + ExitKeys(), start + draw + Picture(first, kPackDir) + draw},
      // No "cd.." before "cd dravgif": the browser never left the pack directory.
      {"Gifs! on page 8", ToPage(8) + Choose(4),
       start + Times(draw, 8) + Lines{{kPackDir, "cls"}, {kPackDir, "cd dravgif"}, {kGifDir, "cshow"}, {kGifDir, "cd.."}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Drive d;
    MakePack(d, {.banner = true, .art_dir = false, .gif_dir = true});
    CallerRun run = RunFromCaller(d, c.keys);
    EXPECT_EQ(run.browser_lines, c.lines);
    EXPECT_EQ(run.left_in, kPackDir);
    EXPECT_NE(run.result.terminal.find("Invalid directory"), std::string::npos);
  }
  // The page is still drawn, under the interpreter's word on the banner.
  Drive d;
  MakePack(d, {.banner = true, .art_dir = false, .gif_dir = true});
  Result r = RunGifs(d, terminal_key::Esc);
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.text_at(0, 0, 14), "File not found");
  ExpectPage(r, 1);
}

TEST(BrowserBadInput, MissingDravgifIsReportedAndThePackDirectoryStaysCurrent) {
  Drive d;
  MakePack(d, {.banner = true, .art_dir = true, .gif_dir = false});
  CallerRun run = RunFromCaller(d, ToPage(8) + Choose(4));
  const Lines slideshow = {{kArtDir, "cls"}, {kArtDir, "cd.."}, {kPackDir, "cd dravgif"}, {kPackDir, "cshow"}};
  EXPECT_EQ(run.browser_lines, kStart + Times(kDraw, 8) + slideshow);
  EXPECT_EQ(run.left_in, kPackDir);
  EXPECT_TRUE(ScreenHas(run.result, "Invalid directory"));
  EXPECT_TRUE(ScreenHas(run.result, "Bad command or file name"));
}

TEST(BrowserBadInput, WithoutTheInterpreterThePagesStillWork) {
  Drive d;
  MakePack(d);
  Drive::Options o = Options(terminal_key::Down + terminal_key::Esc);
  o.env["COMSPEC"] = "";
  Result r = d.run(harness::bin_path("gifs"), o);
  EXPECT_EQ(r.status, 0);
  EXPECT_TRUE(r.lines.empty());
  // The banner line's complaint stays above the page; the marker moved.
  EXPECT_EQ(r.text_at(0, 0, 29), "Could not execute COMMAND.COM");
  EXPECT_EQ(r.text_at(9, 24, 2), "\xAF\xAF");
  EXPECT_EQ(r.text_at(7, 24, 2), "  ");
  EXPECT_EQ(r.text_at(7, 26, static_cast<int>(Title(Entry(1, 1).title).size())), Title(Entry(1, 1).title));
}

// --- The catalogue as the browser needs it ------------------------------------

TEST(ArtCatalogue, TitlesFitTheMenuAndNamesAreShortPictureNames) {
  std::vector<std::string_view> names;
  for (int page = 1; page <= 8; ++page)
    for (int item = 1; item <= 3; ++item) {
      const auto& e = Entry(page, item);
      SCOPED_TRACE("page " + std::to_string(page) + " item " + std::to_string(item));
      std::string title = Title(e.title);
      EXPECT_GE(title.size(), 15u) << title;
      EXPECT_LE(title.size(), 34u) << title;
      EXPECT_GE(e.picture.size(), 1u);
      EXPECT_LE(e.picture.size(), 8u) << e.picture;
      for (char c : e.picture) EXPECT_TRUE(std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-') << e.picture;
      for (auto seen : names)
        EXPECT_FALSE(seen.size() == e.picture.size() && strncasecmp(seen.data(), e.picture.data(), seen.size()) == 0)
            << e.picture << " twice";
      names.push_back(e.picture);
    }
}

}  // namespace
}  // namespace browser_test
