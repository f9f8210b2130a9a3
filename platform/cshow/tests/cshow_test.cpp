// cshow: the list of a directory's pictures, the program run with a
// scripted keyboard (its screen read back from the console), and the
// pictures as a real terminal shows them: an 80x25 tmux pane whose cells
// (glyphs and colours, capture-pane -e) must be the ones our picture output
// draws for that GIF.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "gif_picture.h"
#include "harness.h"
#include "terminal_keys.h"
#include "picture_list.h"
#include "terminal_cells.h"
#include "pane_cells.h"
#include "terminal_picture.h"

namespace fs = std::filesystem;

namespace {

const std::string kCorpus = PACK_SHARED_CORPUS "/gif/";
const char* kCorpusGifs[] = {"chi.gif", "hopper.gif", "test.colors.gif", "text_mono.gif"};

// A drive with DRAVGIF holding the corpus GIFs (and what a test adds).
struct GifDrive {
  harness::Drive drive;
  GifDrive() {
    drive.make_dir("DRAVGIF");
    for (const char* name : kCorpusGifs) drive.write_file(std::string("DRAVGIF\\") + name, harness::read_file(kCorpus + name));
  }
  harness::Result run(const std::string& keys) {
    harness::Drive::Options o;
    o.keys = keys;
    o.start_dir = "\\DRAVGIF";
    o.env["PACK_GRAPHICS"] = "symbols";
    return drive.run(harness::bin_path("cshow"), o);
  }
};

TEST(PictureList, GifsOfTheDirectorySortedWithTheirFigures) {
  GifDrive d;
  d.drive.write_file("DRAVGIF\\ALPHA.GIF", harness::read_file(kCorpus + "hopper.gif"));
  d.drive.write_file("DRAVGIF\\broken.gif", harness::read_file(kCorpus + "chi.gif").substr(0, 3000));
  d.drive.write_file("DRAVGIF\\notes.txt", "not a picture");
  d.drive.write_file("DRAVGIF\\fake.gif", "GIF89a but not really");
  d.drive.make_dir("DRAVGIF\\dir.gif");
  const auto list = cshow::list_pictures(d.drive.host("DRAVGIF"));
  std::vector<std::string> names;
  for (const auto& p : list) names.push_back(p.name);
  EXPECT_EQ(names, (std::vector<std::string>{"ALPHA.GIF", "broken.gif", "chi.gif", "fake.gif", "hopper.gif",
                                             "test.colors.gif", "text_mono.gif"}));
  EXPECT_EQ(cshow::list_line(list[0]).substr(0, 54),
            "ALPHA.GIF             128 x 128           256        -");
  EXPECT_EQ(cshow::list_line(list[2]).substr(0, 54),
            "chi.gif               320 x 240           256       31");
  EXPECT_EQ(list[1].problem, "truncated file (in the data of picture 2)");
  EXPECT_FALSE(list[3].showable());
  EXPECT_EQ(cshow::list_line(list[1]).size(), 76u);
}

TEST(CshowProgram, ListsThePicturesWithTheBarOnTheChosenOne) {
  GifDrive d;
  // Down twice, then the keyboard ends while the list is up.
  harness::Result r = d.run(terminal_key::Down + terminal_key::Down);
  EXPECT_EQ(r.status, 255);
  EXPECT_EQ(r.row_text(0).substr(0, 20), "  GIF Picture Viewer");
  EXPECT_NE(r.row_text(0).find("C:\\DRAVGIF"), std::string::npos);
  EXPECT_EQ(r.text_at(4, 2, 20), "chi.gif             ");
  EXPECT_EQ(r.text_at(7, 2, 24), "text_mono.gif         10");
  EXPECT_EQ(r.row_text(24).substr(0, 12), "  4 pictures");
  for (int row = 4; row < 8; ++row)
    EXPECT_EQ(r.attr_at(row, 5), row == 6 ? 0x70 : 0x07) << "row " << row;
}

TEST(CshowProgram, EnterShowsAPictureAKeyReturnsEscLeaves) {
  GifDrive d;
  harness::Result r = d.run(terminal_key::Down + terminal_key::Enter + "x" + terminal_key::Esc);
  EXPECT_EQ(r.status, 0);
  // The picture went to the terminal: a block-symbol frame in 24-bit colour.
  EXPECT_NE(r.terminal.find("\x1b[38;2;"), std::string::npos);
  EXPECT_NE(r.terminal.find("\xe2\x96"), std::string::npos);
  // The list came back after the picture (drawn twice in all), and Esc
  // left a clean screen.
  std::size_t first = r.terminal.find("GIF Picture Viewer");
  ASSERT_NE(first, std::string::npos);
  EXPECT_NE(r.terminal.find("GIF Picture Viewer", first + 1), std::string::npos);
  EXPECT_EQ(r.row_text(0), std::string(80, ' '));
}

TEST(CshowProgram, ADamagedPictureGivesItsMessageOnTheList) {
  GifDrive d;
  d.drive.write_file("DRAVGIF\\aaa.gif", harness::read_file(kCorpus + "hopper.gif").substr(0, 700));
  harness::Result r = d.run(terminal_key::Enter);
  EXPECT_EQ(r.status, 255);
  EXPECT_EQ(r.attr_at(4, 5), 0x70);
  EXPECT_NE(r.row_text(4).find("truncated file"), std::string::npos);
  EXPECT_EQ(r.row_text(24).substr(0, 47), "  aaa.gif: truncated file (in the colour table)");
}

TEST(CshowProgram, ADirectoryWithoutPicturesSaysSoAndReturns) {
  harness::Drive drive;
  drive.make_dir("EMPTY");
  drive.write_file("EMPTY\\readme.txt", "nothing");
  harness::Drive::Options o;
  o.start_dir = "\\EMPTY";
  o.keys = "";
  harness::Result waiting = drive.run(harness::bin_path("cshow"), o);
  EXPECT_EQ(waiting.status, 255);  // waited for the key that never came
  EXPECT_EQ(waiting.text_at(11, 2, 28), "No GIF pictures in C:\\EMPTY.");
  o.keys = "x";
  harness::Result r = drive.run(harness::bin_path("cshow"), o);
  EXPECT_EQ(r.status, 0);
}

TEST(CshowProgram, SlideshowShowsEveryPictureAndEscStopsIt) {
  GifDrive d;
  // A key moves on to the next picture; after the last the list is back.
  harness::Result all = d.run("S1234");
  EXPECT_EQ(all.status, 255);
  EXPECT_EQ(all.row_text(24).substr(0, 17), "  Slideshow done.");
  GifDrive e;
  harness::Result stopped = e.run("S1" + terminal_key::Esc);
  EXPECT_EQ(stopped.row_text(24).substr(0, 20), "  Slideshow stopped.");
}

// --- In a real terminal ---------------------------------------------------

cells_test::Grid expected_cells(const picture::RgbaFrame& frame) {
  picture::TerminalPicture tp(picture::GraphicsMode::Symbols);
  cells_test::Grid g(25, 80);
  cells_test::feed(g, tp.render(frame, tp.place(frame.width, frame.height)), false);
  return g;
}

// Cells of the picture area that differ between the pane and what we drew.
int differing_cells(const cells_test::Grid& pane, const cells_test::Grid& want) {
  int bad = 0;
  for (int row = 0; row < 25; ++row)
    for (int col = 0; col < 80; ++col) {
      const auto& w = want.at(row, col);
      if (w.ch == 0) continue;
      const auto& p = pane.at(row, col);
      const bool same_ink = cells_test::block_coverage(w.ch) == 0 || p.fg == w.fg;
      if (p.ch != w.ch || !same_ink || p.bg == cells_test::Colour{} || !(p.bg == w.bg)) ++bad;
    }
  return bad;
}

TEST(CshowTmux, EveryCorpusGifShowsInTheTerminalAsDrawn) {
  const std::string dir = fs::temp_directory_path() / ("cshow-tmux-" + std::to_string(getpid()));
  fs::create_directories(dir);
  for (const char* name : kCorpusGifs) fs::copy_file(kCorpus + name, dir + "/" + name, fs::copy_options::overwrite_existing);
  harness::TmuxPane pane("PACK_GRAPHICS=symbols DOS_DRIVE_C=" + dir + " " + harness::bin_path("cshow") +
                                  "; echo CSHOW-ENDED $?; sleep 30",
                              dir);
  ASSERT_TRUE(pane.wait_for("GIF Picture Viewer")) << pane.capture();
  for (int i = 0; i < 4; ++i) {
    const std::string name = kCorpusGifs[i];
    SCOPED_TRACE(name);
    picture::GifPicture gif;
    std::string error;
    ASSERT_TRUE(gif.load(kCorpus + name, error)) << error;
    std::vector<cells_test::Grid> frames;  // every frame an animation may be showing
    while (gif.next_frame()) frames.push_back(expected_cells(gif.canvas()));
    pane.send_keys("Enter");
    int best = 1 << 30;
    for (int attempt = 0; attempt < 100 && best != 0; ++attempt) {
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
      const cells_test::Grid shown = cells_test::pane_cells(pane);
      for (const auto& f : frames) best = std::min(best, differing_cells(shown, f));
    }
    EXPECT_EQ(best, 0) << "cells differ from the picture drawn";
    pane.send_keys("Space");
    ASSERT_TRUE(pane.wait_for("GIF Picture Viewer")) << "the list is back";
    pane.send_keys("Down");
  }
  pane.send_keys("Escape");
  EXPECT_TRUE(pane.wait_for("CSHOW-ENDED 0")) << pane.capture();
  fs::remove_all(dir);
}

}  // namespace
