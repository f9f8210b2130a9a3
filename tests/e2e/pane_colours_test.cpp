// The colours the writer sends, read back from a real terminal: after
// "type" of the corpus pictures (and of a picture with blink, iCE colours,
// blanks and full blocks in every colour), each cell of a tmux pane looks
// as the screen model says, in 24-bit colour, with the palette set and in
// the 16 colours, black with a background of its own like any colour, and
// so does the last screen left on the normal screen at the end (a still:
// nothing blinks there; every row it leaves, all 80 columns). A cell is compared by what it shows: a blank only
// its background, a full block without blink only its foreground, reverse
// video its colours swapped.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "common/screen/cp437.h"
#include "common/screen/sauce.h"
#include "harness.h"
#include "tmux.h"
#include "common/screen/vga_palette.h"

namespace fs = std::filesystem;

namespace {

struct Rgb {
  int r = -1, g = -1, b = -1;  // -1: the terminal's default
  bool operator==(const Rgb&) const = default;
};

struct PaneCell {
  std::string glyph;
  Rgb fg, bg;
  bool blink = false;
};

constexpr int kAnsiToPc[8] = {0, 4, 2, 6, 1, 5, 3, 7};

Rgb vga(int pc) { return {vga::kPalette[pc][0], vga::kPalette[pc][1], vga::kPalette[pc][2]}; }

// capture-pane -e -N as cells. Indexed colours are read through the VGA
// palette, which is what the pack set the terminal's entries to.
std::vector<PaneCell> read_pane(const std::string& text, int* indexed) {
  std::vector<PaneCell> cells(25 * 80);
  Rgb fg, bg;
  bool blink = false, reverse = false;
  int row = 0, col = 0;
  for (std::size_t i = 0; i < text.size();) {
    unsigned char c = static_cast<unsigned char>(text[i]);
    if (c == '\x1b' && i + 1 < text.size() && text[i + 1] == '[') {
      std::size_t end = text.find('m', i);
      std::vector<int> p;
      int n = 0;
      bool have = false;
      for (std::size_t k = i + 2; k < end; ++k) {
        if (text[k] == ';') { p.push_back(have ? n : 0); n = 0; have = false; }
        else { n = n * 10 + (text[k] - '0'); have = true; }
      }
      p.push_back(have ? n : 0);
      for (std::size_t k = 0; k < p.size(); ++k) {
        int v = p[k];
        if (v == 0) { fg = bg = Rgb{}; blink = reverse = false; }
        else if (v == 5) blink = true;
        else if (v == 25) blink = false;
        else if (v == 7) reverse = true;
        else if (v == 27) reverse = false;
        else if ((v == 38 || v == 48) && k + 4 < p.size() && p[k + 1] == 2) {
          (v == 38 ? fg : bg) = Rgb{p[k + 2], p[k + 3], p[k + 4]};
          k += 4;
        } else if (v >= 30 && v <= 37) { fg = vga(kAnsiToPc[v - 30]); ++*indexed; }
        else if (v >= 90 && v <= 97) { fg = vga(8 + kAnsiToPc[v - 90]); ++*indexed; }
        else if (v >= 40 && v <= 47) { bg = vga(kAnsiToPc[v - 40]); ++*indexed; }
        else if (v >= 100 && v <= 107) { bg = vga(8 + kAnsiToPc[v - 100]); ++*indexed; }
        else if (v == 39) fg = Rgb{};
        else if (v == 49) bg = Rgb{};
      }
      i = end + 1;
      continue;
    }
    if (c == '\n') { ++row; col = 0; ++i; continue; }
    std::size_t len = c < 0x80 ? 1 : c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : 2;
    if (row < 25 && col < 80)
      cells[row * 80 + col] = PaneCell{text.substr(i, len), reverse ? bg : fg, reverse ? fg : bg, blink};
    ++col;
    i += len;
  }
  return cells;
}

// What a cell shows: one solid colour, or a glyph with its colours.
std::string look(const std::string& glyph, Rgb fg, Rgb bg, bool blink) {
  auto rgb = [](Rgb c) { return std::to_string(c.r) + "," + std::to_string(c.g) + "," + std::to_string(c.b); };
  if (glyph == " ") return "solid " + rgb(bg);
  if (glyph == "\xe2\x96\x88" && !blink) return "solid " + rgb(fg);
  return "'" + glyph + "' " + rgb(fg) + " on " + rgb(bg) + (blink ? " blinking" : "");
}

std::string model_look(screen::Cell c, bool ice, bool still = false) {
  int fg = c.attr & 0x0F, bg = (c.attr >> 4) & 7;
  bool blink = c.attr & 0x80;
  if (ice && blink) { bg |= 8; blink = false; }
  if (still) blink = false;
  return look(std::string(cp437::glyph(c.ch)), vga(fg), vga(bg), blink);
}

std::string sauce_ice() { return "\x1a" + sauce::ansi_record(sauce::kIceColours); }

// Blanks and full blocks in every colour after text of every colour, with
// blink on and off between them: where the writer leaves colours out, the
// cells must still come out right.
std::string colour_fixture() {
  std::string s;
  for (int bg = 0; bg < 8; ++bg) {
    for (int fg = 0; fg < 16; ++fg) {
      s += "\x1b[0;" + std::string(fg >= 8 ? "1;" : "") + std::to_string(30 + fg % 8) + ";" + std::to_string(40 + bg) + "m";
      s += (fg + bg) % 3 == 0 ? "\x1b[5m" : "";
      s += "A \xdb\xb1";
      s += fg % 4 == 0 ? "\xff\x00" : "  ";
    }
    s += "\r\n";
  }
  s += "\x1b[0;5;31;44m blink \xdb \x1b[25m?\x1b[0m\r\n";  // ESC[25m is unknown to ANSI.SYS: left alone
  s += "\x1b[1;37;40m\xdb\xdb\x1b[0;40m  \x1b[47m  \x1b[30m\xdb\xdb\x1b[1;30;47m\xdb \r\n";
  return s;
}

struct Picture {
  std::string name;
  std::string bytes;
};

std::vector<Picture> pictures() {
  std::vector<Picture> out;
  // The corpus, and our own pictures of blanks, clears, a scroll and SGR
  // parameters that ANSI.SYS ignores.
  for (const fs::path& dir : {fs::path(harness::corpus_path("ans")), fs::path(PACK_BLACK_ART_DIR)})
    for (const auto& e : fs::directory_iterator(dir))
      if (e.path().extension() != ".py" && e.path().extension() != ".md")
        out.push_back({e.path().filename().string(), harness::read_file(e.path())});
  out.push_back({"colours", colour_fixture()});
  out.push_back({"colours with iCE", colour_fixture() + sauce_ice()});
  return out;
}

// The rows the last screen leaves: up to the last that shows anything on
// black, or to the cursor's row when the cursor stands after text on it.
int left_rows(const screen::Model& m, bool ice) {
  int rows = m.col > 0 ? m.row + 1 : m.row;
  for (int r = rows; r < 25; ++r)
    for (int c = 0; c < 80; ++c) {
      const screen::Cell cell = m.cells[r][c];
      const bool on_black = (cell.attr & 0x70) == 0 && !(ice && (cell.attr & 0x80));
      if (cp437::glyph(cell.ch) != " " || !on_black) rows = r + 1;
    }
  return rows;
}

// Cells of the pane that do not look as the model says (three reported);
// `indexed` counts colours left to the terminal's palette. Every cell of
// the console carries colours of its own, black as much as any: a cell
// that capture-pane gives without (the terminal's own background) is
// wrong. On the last screen (`still`) that holds for the rows it leaves,
// and the rows after them are the terminal's.
int wrong_cells(const harness::TmuxPane& pane, const screen::Model& model, bool ice, bool still,
                const std::string& what, int* indexed) {
  std::vector<PaneCell> shown = read_pane(pane.capture_with_escapes(), indexed);
  const int rows = still ? left_rows(model, ice) : 25;
  int wrong = 0;
  for (int r = 0; r < 25; ++r) {
    for (int c = 0; c < 80; ++c) {
      const PaneCell& p = shown[r * 80 + c];
      std::string want = r < rows ? model_look(model.cells[r][c], ice, still) : look("", {}, {}, false);
      std::string got = look(p.glyph, p.fg, p.bg, p.blink);
      if (want != got && ++wrong <= 3)
        ADD_FAILURE() << what << " row " << r << " col " << c << ": " << got << ", not " << want;
    }
  }
  return wrong;
}

TEST(PaneColours, EveryCellLooksAsTheModelSays) {
  for (const std::string& colours : {std::string("24bit"), std::string("palette"), std::string("16")}) {
    for (const Picture& pic : pictures()) {
      harness::Drive d;
      d.write_file("pic.ans", pic.bytes);
      auto model = d.run(harness::bin_path("kit_probe"), {.keys = "x"}, {"commands-wait", "cls", "type pic.ans"});
      // One row more than the console: the last screen's final line feed
      // scrolls nothing away.
      harness::TmuxPane pane("COLORTERM=truecolor PACK_COLOURS=" + colours + " DOS_DRIVE_C='" +
                                 d.root() + "' COMSPEC='" + harness::bin_path("doscmd") + "' '" +
                                 harness::bin_path("kit_probe") + "' commands-wait cls 'type pic.ans'; sleep 60",
                             d.root(), 80, 26);
      pane.settled_rows();
      const std::string what = colours + " " + pic.name;
      int indexed = 0;
      EXPECT_EQ(wrong_cells(pane, model.screen, model.ice_colours, false, what, &indexed), 0) << what;
      if (colours == "24bit") EXPECT_EQ(indexed, 0) << pic.name << ": a colour left to the terminal's palette";
      else EXPECT_GT(indexed, 0) << pic.name;
      pane.send_keys("x", true);
      for (int i = 0; i < 250 && pane.format("#{alternate_on}") != "0"; ++i) usleep(20000);
      ASSERT_EQ(pane.format("#{alternate_on}"), "0") << what << ": the program did not end";
      pane.settled_rows();
      // The terminal's own palette is back: the last screen is in 24-bit
      // colour, unless the 16 colours were asked for.
      int last_indexed = 0;
      EXPECT_EQ(wrong_cells(pane, model.screen, model.ice_colours, true, what + ", last screen", &last_indexed), 0)
          << what << ", last screen";
      if (colours == "16") EXPECT_GT(last_indexed, 0) << what;
      else EXPECT_EQ(last_indexed, 0) << what << ": the last screen left a colour to the terminal's palette";
    }
  }
}

// Most pictures begin by clearing the screen: what their SAUCE record
// declares must outlast their own ESC[2J, and end at the next clear after.
TEST(PaneColours, IceColoursOutlastThePicturesOwnClear) {
  harness::Drive d;
  d.write_file("pic.ans", "\x1b[2J\x1b[5;41;37mB\x1b[0m" + sauce_ice());
  auto shown = d.run(harness::bin_path("kit_probe"), {.keys = "x"}, {"commands-wait", "type pic.ans"});
  EXPECT_TRUE(shown.ice_colours) << "the picture's ESC[2J ended its iCE colours";
  auto cleared = d.run(harness::bin_path("kit_probe"), {.keys = "x"}, {"commands-wait", "type pic.ans", "cls"});
  EXPECT_FALSE(cleared.ice_colours) << "a clear after the picture kept them";

  harness::TmuxPane pane("DOS_DRIVE_C='" + d.root() + "' COMSPEC='" + harness::bin_path("doscmd") + "' '" +
                             harness::bin_path("kit_probe") + "' commands-wait 'type pic.ans'",
                         d.root());
  pane.settled_rows();
  int indexed = 0;
  std::vector<PaneCell> cells = read_pane(pane.capture_with_escapes(), &indexed);
  // Blink on red is shown as a bright red background (255,85,85), no blink.
  EXPECT_EQ(look(cells[0].glyph, cells[0].fg, cells[0].bg, cells[0].blink),
            look("B", vga(7), vga(12), false));
  pane.send_keys("x", true);
}

}  // namespace
