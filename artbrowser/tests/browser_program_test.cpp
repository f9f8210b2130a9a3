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
    make_pack(d);
    Result r = run_gifs(d, leave);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.lines, kStart + kDraw + kEnd);
    expect_banner(r);
    expect_page(r, 1);
  }
}

TEST(Browser, EveryPageShowsItsEntriesOverTheBanner) {
  // "More!" from page 1 up to each page; the keys end while it waits.
  for (int page = 1; page <= 8; ++page) {
    SCOPED_TRACE("page " + std::to_string(page));
    Drive d;
    make_pack(d);
    Result r = run_gifs(d, to_page(page));
    EXPECT_EQ(r.status, 255);  // still waiting on the page when the keys ran out
    EXPECT_EQ(r.lines, kStart + times(kDraw, page));
    expect_banner(r);
    expect_page(r, page);
  }
}

TEST(Browser, PictureChosenOnPage5IsShownThenPage5IsDrawnAgain) {
  Drive d;
  make_pack(d);
  // Item 2 chosen, so the redraw has to bring the marker back to item 1.
  Result r = run_gifs(d, to_page(5) + choose(2) + "x");
  EXPECT_EQ(r.status, 255);
  EXPECT_EQ(r.lines, kStart + times(kDraw, 5) + picture(entry(5, 2).picture) + kDraw);
  EXPECT_NE(r.terminal.find(picture_text(entry(5, 2).picture)), std::string::npos);
  EXPECT_NE(r.terminal.find("Press any key to continue"), std::string::npos);
  expect_banner(r);
  expect_page(r, 5);
}

TEST(Browser, EachEntryShowsItsOwnPicture) {
  for (int page = 1; page <= 8; ++page) {
    SCOPED_TRACE("page " + std::to_string(page));
    Drive d;
    make_pack(d);
    // Items 1, 2 and 3 in turn, a key for each "pause", then "Exit!".
    Result r = run_gifs(d, to_page(page) + choose(1) + "x" + choose(2) + "x" + choose(3) + "x" + exit_keys());
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.lines, kStart + times(kDraw, page) + picture(entry(page, 1).picture) + kDraw +
                           picture(entry(page, 2).picture) + kDraw + picture(entry(page, 3).picture) + kDraw + kEnd);
  }
}

TEST(Browser, LeavingAfterAPictureShowsItAgainAndDrawsThePageItWasLeftOn) {
  Drive d;
  make_pack(d);
  const std::string_view chosen = entry(1, 3).picture;
  // Chosen on page 1; Esc and then Ctrl-C on page 2 show it again.
  const std::string keys = choose(3) + "x" + choose(4) + terminal_key::Esc + "x" + terminal_key::CtrlC + "x";
  Result r = run_gifs(d, keys);
  EXPECT_EQ(r.status, 255);
  EXPECT_EQ(r.lines, kStart + kDraw + picture(chosen) + kDraw + kDraw + picture(chosen) + kDraw + picture(chosen) + kDraw);
  expect_page(r, 2);

  // "Exit!" forgets the picture: the browser ends at once.
  Result exited = run_gifs(d, keys + exit_keys());
  EXPECT_EQ(exited.status, 0);
  EXPECT_EQ(exited.lines, r.lines + kEnd);
}

TEST(Browser, ExitOnAnyPageClearsTheScreenAndEnds) {
  for (int page = 1; page <= 8; ++page) {
    SCOPED_TRACE("page " + std::to_string(page));
    Drive d;
    make_pack(d);
    Result r = run_gifs(d, to_page(page) + exit_keys());
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.lines, kStart + times(kDraw, page) + kEnd);
    EXPECT_TRUE(screen_is_blank(r));
  }
}

TEST(Browser, GifsOnPage8RunsTheViewerInDravgifAndEnds) {
  struct Case {
    const char* name;
    std::string keys;
    Lines lines;
  };
  const Case cases[] = {
      {"straight to page 8", to_page(8) + choose(4), kStart + times(kDraw, 8) + kSlideshow + Lines{{kGifDir, "cd.."}}},
      // The slideshow forgets the picture: no picture and no page after it.
      {"after a picture on page 3", to_page(3) + choose(1) + "x" + repeat(choose(4), 5) + choose(4),
       kStart + times(kDraw, 3) + picture(entry(3, 1).picture) + times(kDraw, 6) + kSlideshow +
           Lines{{kGifDir, "cd.."}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Drive d;
    make_pack(d);
    Result r = run_gifs(d, c.keys);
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
  make_pack(d);
  Result plain = run_gifs(d, terminal_key::Esc);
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
      {"Down five times", repeat(terminal_key::Down, 5)}, {"Up five times", repeat(terminal_key::Up, 5)}, {"Up then Down", terminal_key::Up + terminal_key::Down},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Result r = run_gifs(d, c.keys + terminal_key::Esc);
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
  make_pack(d);
  Result first = run_gifs(d, to_page(5), "gifs_clockstep");
  Result again = run_gifs(d, to_page(5) + choose(3) + "x", "gifs_clockstep");
  EXPECT_EQ(again.lines, kStart + times(kDraw, 5) + picture(entry(5, 3).picture) + kDraw);
  PaletteSeen before = expect_page(first, 5);
  PaletteSeen after = expect_page(again, 5);
  EXPECT_FALSE(before == after) << before.colour1 << " " << before.colour2 << " " << before.colour3;
}

TEST(Browser, TheCallerGetsThePackDirectoryBack) {
  struct Case {
    const char* name;
    std::string keys;
  };
  const Case cases[] = {
      {"Esc on page 1", terminal_key::Esc},
      {"Exit! on page 4 after a picture", choose(2) + "x" + to_page(4) + exit_keys()},
      {"Gifs! on page 8", to_page(8) + choose(4)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Drive d;
    make_pack(d);
    CallerRun run = run_from_caller(d, c.keys);
    EXPECT_EQ(run.left_in, kPackDir);
  }
}

// --- Bad input ----------------------------------------------------------------

TEST(BrowserBadInput, MissingPictureStillPausesAndLeadsBackToItsPage) {
  Drive d;
  make_pack(d);
  const std::string_view missing = entry(2, 1).picture;
  std::remove(d.host("DRAVPACK/dravsi/" + std::string(missing) + ".ans").c_str());
  // The Enter after the picture is the one "pause" waits for: had it not
  // waited, the page would have taken it and shown the picture again.
  Result r = run_gifs(d, choose(4) + choose(1) + terminal_key::Enter);
  EXPECT_EQ(r.status, 255);
  EXPECT_EQ(r.lines, kStart + kDraw + kDraw + picture(missing) + kDraw);
  EXPECT_NE(r.terminal.find("File not found"), std::string::npos);
  expect_page(r, 2);
}

TEST(BrowserBadInput, MissingDravsiIsReportedAndThePackDirectoryStaysCurrent) {
  const std::string_view first = entry(1, 1).picture;
  const Lines start = {{kPackDir, "cls"}, {kPackDir, "cd dravsi"}};
  const Lines draw = {{kPackDir, "cls"}, {kPackDir, "type ..\\pack.dvk"}};
  struct Case {
    const char* name;
    std::string keys;
    Lines lines;
  };
  const Case cases[] = {
      {"Esc on page 1", terminal_key::Esc, start + draw},
      {"a picture, then Exit!", choose(1) + "x" + exit_keys(), start + draw + picture(first, kPackDir) + draw},
      // No "cd.." before "cd dravgif": the browser never left the pack directory.
      {"Gifs! on page 8", to_page(8) + choose(4),
       start + times(draw, 8) + Lines{{kPackDir, "cls"}, {kPackDir, "cd dravgif"}, {kGifDir, "cshow"}, {kGifDir, "cd.."}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Drive d;
    make_pack(d, {.banner = true, .art_dir = false, .gif_dir = true});
    CallerRun run = run_from_caller(d, c.keys);
    EXPECT_EQ(run.browser_lines, c.lines);
    EXPECT_EQ(run.left_in, kPackDir);
    EXPECT_NE(run.result.terminal.find("Invalid directory"), std::string::npos);
  }
  // The page is still drawn, under the interpreter's word on the banner.
  Drive d;
  make_pack(d, {.banner = true, .art_dir = false, .gif_dir = true});
  Result r = run_gifs(d, terminal_key::Esc);
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.text_at(0, 0, 14), "File not found");
  expect_page(r, 1);
}

TEST(BrowserBadInput, MissingDravgifIsReportedAndThePackDirectoryStaysCurrent) {
  Drive d;
  make_pack(d, {.banner = true, .art_dir = true, .gif_dir = false});
  CallerRun run = run_from_caller(d, to_page(8) + choose(4));
  const Lines slideshow = {{kArtDir, "cls"}, {kArtDir, "cd.."}, {kPackDir, "cd dravgif"}, {kPackDir, "cshow"}};
  EXPECT_EQ(run.browser_lines, kStart + times(kDraw, 8) + slideshow);
  EXPECT_EQ(run.left_in, kPackDir);
  EXPECT_TRUE(screen_has(run.result, "Invalid directory"));
  EXPECT_TRUE(screen_has(run.result, "Bad command or file name"));
}

TEST(BrowserBadInput, WithoutTheInterpreterThePagesStillWork) {
  Drive d;
  make_pack(d);
  Drive::Options o = options(terminal_key::Down + terminal_key::Esc);
  o.env["COMSPEC"] = "";
  Result r = d.run(harness::bin_path("gifs"), o);
  EXPECT_EQ(r.status, 0);
  EXPECT_TRUE(r.lines.empty());
  // The banner line's complaint stays above the page; the marker moved.
  EXPECT_EQ(r.text_at(0, 0, 29), "Could not execute COMMAND.COM");
  EXPECT_EQ(r.text_at(9, 24, 2), "\xAF\xAF");
  EXPECT_EQ(r.text_at(7, 24, 2), "  ");
  EXPECT_EQ(r.text_at(7, 26, static_cast<int>(title_text(entry(1, 1).title).size())), title_text(entry(1, 1).title));
}

// --- The catalogue as the browser needs it ------------------------------------

TEST(ArtCatalogue, TitlesFitTheMenuAndNamesAreShortPictureNames) {
  std::vector<std::string_view> names;
  for (int page = 1; page <= 8; ++page)
    for (int item = 1; item <= 3; ++item) {
      const auto& e = entry(page, item);
      SCOPED_TRACE("page " + std::to_string(page) + " item " + std::to_string(item));
      std::string title = title_text(e.title);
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
