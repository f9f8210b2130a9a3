// The front end's screens cell for cell: each label at its column and row,
// cut into its five pieces and coloured by the chunk rule, the marker at
// column 25, and the banner left standing around them.
#include <gtest/gtest.h>

#include "content.h"
#include "frontend_fixture.h"

namespace frontend_test {
namespace {

using Pieces = std::vector<std::string>;

// Copies the pieces into strings, so that titles from the program's own table can be passed to the
// same checks as labels written out here.
Pieces pieces_of(const pack_content::Chunks& c) {
  Pieces out;
  for (auto p : c.piece) out.emplace_back(p);
  return out;
}

constexpr uint8_t kBannerField = 0x31;  // blue on cyan, as pack.dvk draws rows 3-20

// Holds only while the marker has not been moved since the page was drawn. Items 2 to 5 stand on
// rows 10 to 16, and finding the banner's fill there proves that no second marker was drawn or
// left behind.
void expect_marker_on_item1(const harness::Result& r, const Clock& clock, const std::string& what) {
  EXPECT_EQ(r.text_at(7, 24, 2), "\xAF\xAF") << what;
  EXPECT_EQ(r.attr_at(7, 24), clock.colour1) << what;
  EXPECT_EQ(r.attr_at(7, 25), clock.colour1) << what;
  for (int row : {10, 12, 14, 16}) {
    EXPECT_EQ(r.text_at(row - 1, 24, 2), "\xB1\xB1") << what << ": banner where no marker is, row " << row;
    EXPECT_EQ(r.attr_at(row - 1, 24), kBannerField) << what << " row " << row;
  }
}

TEST(Screens, MainMenuOverTheBanner) {
  // The cuts matter as much as the text: a space moved from one piece to its neighbour leaves the
  // same words but changes which colour that cell must have.
  const Pieces labels[5] = {{"1. P", "ack ", "Sta", "tem", "ent"},
                            {"2. AN", "Si a", "nd", " GIF ", "ART"},
                            {"3. M", "ODz", " an", "d S", "3Mz"},
                            {"4. ", "DRA", "V App", "lict", "ion"},
                            {"5. ", "E", "x", "i", "t"}};
  // The two clocks differ in all three colours, so a colour that did not follow the clock would
  // fail under one of them.
  for (const Clock& clock : {kClockA, kClockB}) {
    Pack p;
    auto r = p.run(kNoCard, clock);  // the keyboard ends at the menu
    for (int i = 0; i < 5; ++i) {
      // Items stand on every second row: item 1 on row 8, item 5 on row 16.
      expect_chunked(r, 27, 2 * (i + 1) + 6, labels[i], clock, std::string(clock.value) + " item " + std::to_string(i + 1));
      // The cell just after the label, counted from 0. Item 1 has 17 characters in cells 26 to 42,
      // so this is 43 and the check two cells further reads 45. For item 5 it is 33, and 35 lies
      // just past the two cells of "^C".
      int end = 27 - 1 + static_cast<int>((labels[i][0] + labels[i][1] + labels[i][2] + labels[i][3] + labels[i][4]).size());
      // Past the label (and the "^C" that the keyboard's end leaves after item 5): banner.
      EXPECT_EQ(r.text_at(2 * (i + 1) + 5, end + 2, 1), "\xB1") << "banner after item " << i + 1;
      EXPECT_EQ(r.attr_at(2 * (i + 1) + 5, end + 2), kBannerField);
    }
    expect_marker_on_item1(r, clock, clock.value);
    EXPECT_EQ(r.text_at(0, 2, 9), "DRAV PACK");
    EXPECT_EQ(r.text_at(8, 26, 10), std::string(10, '\xB1'));  // between the items: banner
  }
}

TEST(Screens, SoundCardQuestionOverTheBanner) {
  Pack p;
  // With no keys at all the run stops at the first question, which stays on the screen.
  auto r = p.run("", kClockB);
  expect_chunked(r, 30, 10, {"Do yo", "u hav", "e a so", "und c", "ard? "}, kClockB, "question");
  // The label starts at cell 29, so these 29 cells are all of the row to its left.
  EXPECT_EQ(r.text_at(9, 0, 29), std::string(29, '\xB1'));
  EXPECT_EQ(r.text_at(0, 2, 9), "DRAV PACK");
}

TEST(Screens, DeviceMenu) {
  struct Device {
    int row;
    Pieces pieces;
  };
  // Device n stands on row 2n - 1. The cuts are written out because they fall differently even in
  // labels that begin alike.
  const Device devices[] = {
      {1, {"(1) ", "Sou", "ndb", "las", "ter"}},       {3, {"(2) ", "Soun", "dbla", "ster ", "2.0"}},
      {5, {"(3) ", "Soun", "dbla", "ster ", "Pro"}},   {7, {"(", "4) ", "Ad", "li", "b"}},
      {9, {"(5", ") P", "C Spe", "ak", "er"}},         {11, {"(6", ") D", "AC o", "n L", "PT"}},
      {13, {"(7) ", "Ster", "eo D", "AC on ", "LPT"}}, {15, {"(8) So", "undbl", "aster a", "nd DAC ", "on LPT"}},
      {17, {"(9) ", "Ste", "reo-", "in-", "One"}},
  };
  for (const Clock& clock : {kClockA, kClockB}) {
    Pack p;
    // kCard would also send the device number and go on to the main menu; leaving it out keeps the
    // run on this screen.
    auto r = p.run("y\r", clock);  // the third draw waits; the keyboard ends there
    for (const auto& d : devices) expect_chunked(r, 5, d.row, d.pieces, clock, "device on row " + std::to_string(d.row));
    expect_chunked(r, 5, 20, {"If you do not h", "ave any of the a", "bove listed th", "en select a com", "patible type"},
                  clock, "advice");
    expect_chunked(r, 40, 9, {"Whi", "ch d", "o you s", "ele", "ct? "}, clock, "question");
    // The first device's label fills cells 4 to 19 of this row, so the blank part begins right
    // behind it.
    EXPECT_EQ(r.text_at(0, 20, 60), std::string(60, ' ')) << "no banner on this screen";
    EXPECT_EQ(r.text_at(1, 0, 80), std::string(80, ' '));
  }
}

TEST(Screens, DeviceMenuEchoesTheAnswerInColour3) {
  Pack p;
  // One more line, "x" and no Enter: the keyboard ends while it is typed.
  auto r = p.run("y\rx", kClockA);
  // The question starts at cell 39 and is 21 characters long with its trailing space, so the first
  // typed character lands in cell 60.
  EXPECT_EQ(r.text_at(8, 60, 1), "x");
  EXPECT_EQ(r.attr_at(8, 60), kClockA.colour3);
}

TEST(Screens, JukeboxPages) {
  // Titles come from the table in page order, three, three and two, so this test checks their
  // places, cuts and colours; a reordered table would move them between pages here as well.
  const auto& songs = pack_content::kSongTable;
  const Pieces more = {"M", "o", "r", "e", "!"}, back = {"B", "a", "c", "k", "!"},
               random = {"Pl", "ay ", "at ra", "nd", "om"}, exit = {"E", "x", "i", "t", "!"};
  struct Page {
    std::string keys;  // from page 1
    Pieces items[5];
  };
  // Two Ups from item 1 wrap past item 5 to item 4, "More!", and Enter turns the page. The marker
  // is on item 1 again afterwards, so the same keys sent twice reach page 3.
  const Page pages[3] = {
      {"", {pieces_of(songs[0].title), pieces_of(songs[1].title), pieces_of(songs[2].title), more, exit}},
      {terminal_key::Up + terminal_key::Up + terminal_key::Enter, {pieces_of(songs[3].title), pieces_of(songs[4].title), pieces_of(songs[5].title), more, exit}},
      {times(2, terminal_key::Up + terminal_key::Up + terminal_key::Enter), {pieces_of(songs[6].title), pieces_of(songs[7].title), random, back, exit}},
  };
  for (const Clock& clock : {kClockA, kClockB}) {
    for (int page = 1; page <= 3; ++page) {
      Pack p;
      // The keys stop once the page is reached, so the keyboard ends there and the page is what
      // remains on the screen.
      auto r = p.run(kCard + terminal_key::Down + terminal_key::Down + terminal_key::Enter + pages[page - 1].keys, clock);
      for (int item = 1; item <= 5; ++item) {
        std::string what = std::string(clock.value) + " page " + std::to_string(page) + " item " + std::to_string(item);
        // Under kClockA this title needs 8, 2, 10, 8, 8, where the mirrored rule would ask for 8,
        // 2, 10, 2, 8.
        if (page == 1 && item == 2) {
          // The one title whose fourth piece is in colour1.
          expect_label(r, 27, 2 * item + 6, pages[0].items[1],
                      {clock.colour1, clock.colour2, clock.colour3, clock.colour1, clock.colour1}, what);
        } else {
          expect_chunked(r, 27, 2 * item + 6, pages[page - 1].items[item - 1], clock, what);
        }
      }
      expect_marker_on_item1(r, clock, "page " + std::to_string(page));
      // The jukebox works one directory below the pack and types the banner by a relative path, so
      // seeing it here shows that the path was found.
      EXPECT_EQ(r.text_at(0, 2, 9), "DRAV PACK") << "banner from dravmodz, page " << page;
    }
  }
}

}  // namespace
}  // namespace frontend_test
