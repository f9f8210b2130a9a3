// The start-up questions against played terminals: a sixel terminal, a
// kitty terminal, one that answers nothing, one that answers late, one that
// draws ambiguous characters wide. Each must pick its mode, no byte of an
// answer may reach a program or the prompt as a key, later programs must
// not ask again, and input that is not a terminal gets no queries at all.
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

#include "fake_terminal.h"
#include "harness.h"

namespace {

using harness::FakeTerminal;
using harness::TerminalProfile;

TerminalProfile sixel_terminal() {
  TerminalProfile p;
  p.version = "XTerm(379)";
  p.attributes = "?63;1;2;4;6;9;15;16;22";
  p.palette = true;
  p.xpixel = 800;  // no cell-size answer (window operations off), but the window's pixels
  p.ypixel = 500;
  return p;
}

TerminalProfile kitty_terminal() {
  TerminalProfile p;
  p.version = "kitty(0.26.5)";
  p.attributes = "?62;";
  p.kitty = true;
  p.cell = "6;20;10";
  p.palette = true;
  return p;
}

TerminalProfile wide_terminal() {
  TerminalProfile p;
  p.version = "XTerm(379)";
  p.attributes = "?63;1;2;4;6;9;15;16;22";
  p.wide = true;
  p.xpixel = 800;
  p.ypixel = 500;
  return p;
}

TerminalProfile silent_terminal() {
  TerminalProfile p;
  p.cursor_report = false;
  return p;
}

// A clean drive and the built programs on PATH (termcheck is one of the pack's).
struct Place {
  harness::Drive drive;
  std::map<std::string, std::string> env(std::map<std::string, std::string> extra = {}) const {
    std::string bin = harness::bin_path("");
    std::map<std::string, std::string> e = {{"DOS_DRIVE_C", drive.root()},
                                            {"PATH", bin + ":/usr/bin:/bin"},
                                            {"XDG_RUNTIME_DIR", drive.root()},
                                            {"PACK_AUDIO", "none"},
                                            // the played terminals read the screen as text
                                            {"PACK_SCREEN", "text"}};
    for (auto& [k, v] : extra) e[k] = v;
    return e;
  }
};

const char* const kQueries[] = {"\x1b[c", "\x1b[>0q", "\x1b[16t", "\x1b[6n", "\x1b]4;0;?", "\x1b_G"};

std::string joined(const std::vector<std::string>& rows) {
  std::string s;
  for (const std::string& r : rows) s += r + "\n";
  return s;
}

// termcheck's card, left on the normal screen when it ends.
std::string card_of(FakeTerminal& t) {
  EXPECT_TRUE(t.wait_for("Any key leaves")) << "no card";
  t.type("q");
  EXPECT_EQ(t.wait_exit(), 0);
  return joined(t.last_screen());
}

struct ModeCase {
  const char* name;
  TerminalProfile profile;
  std::vector<std::string> expect;     // lines (or parts) of the card
};

TEST(TerminalDetection, EachTerminalGetsItsMode) {
  const ModeCase table[] = {
      {"sixel terminal", sixel_terminal(),
       {"Terminal  XTerm(379), 80x25, asked, answered in", "Colours   palette:",
        "Graphics  sixel yes, kitty no, cell 10x20 pixels (window pixels)", "take 1 cell",
        // 80x25 is enough: the screen's images never scroll the terminal
        "Screen    sixel: the terminal has sixel and gave its cell size", "Pictures  sixel;"}},
      {"kitty terminal", kitty_terminal(),
       {"Terminal  kitty(0.26.5)", "Colours   palette:", "Graphics  sixel no, kitty yes, cell 10x20 pixels (answered)",
        "Screen    kitty: the terminal has kitty graphics", "Pictures  kitty;"}},
      {"terminal that answers nothing", silent_terminal(),
       {"asked, no answer in 100 ms", "Colours   16:", "take ? cells: not measured", "Screen    text:",
        "Pictures  symbols;", "No answer came"}},
      {"ambiguous characters wide", wide_terminal(),
       {"take 2 cells", "Screen    sixel:", "Box lines and shades are drawn two cells"}},
  };
  for (const ModeCase& c : table) {
    Place place;
    // The card says which screen the pack would choose, and shows itself as text.
    FakeTerminal t(c.profile, {harness::bin_path("termcheck")}, place.env({{"PACK_SCREEN", ""}}));
    std::string card = card_of(t);
    for (const std::string& e : c.expect) EXPECT_NE(card.find(e), std::string::npos) << c.name << ": " << e << "\n" << card;
    EXPECT_EQ(t.count("\x1b[c"), 1) << c.name << ": one batch";
  }
}

// A light theme: the card says the background is not black and what the
// pack does about it; a terminal that keeps 24-bit colour says so, and the
// last screen is left in exact colours without COLORTERM.
TEST(TerminalDetection, ALightThemeAndTrueColourAreTold) {
  Place place;
  TerminalProfile p = sixel_terminal();
  p.background = "rgb:ffff/ffff/ffff";
  p.truecolour = true;
  FakeTerminal t(p, {harness::bin_path("termcheck")}, place.env({{"PACK_SCREEN", ""}, {"COLORTERM", ""}}));
  std::string card = card_of(t);
  for (const char* e : {"; background ffffff", "The background is ffffff, not black", "shows only around the"})
    EXPECT_NE(card.find(e), std::string::npos) << e << "\n" << card;
  const std::string out = t.output();
  EXPECT_NE(out.find("48;2;", out.rfind("\x1b[?1049l")), std::string::npos) << "the last screen is not in 24-bit colour";
}

// The pixel screen at whatever size the window has pixels for: 80x24 (the
// default of most terminals) and 80x25 included, each image of it drawn
// from the window's corner in sixel display mode, never past the window;
// too few pixels get the notice.
TEST(TerminalDetection, ASixelTerminalOfAnySizeGetsTheScreenInPixels) {
  struct Case {
    int cols, rows, xpixel, ypixel;
    bool pixels;
    int right, bottom;  // the whole screen's image reaches this far from the corner
  } table[] = {
      // xterm draws no sixel band that begins below its last row's top:
      // 755x472 centred in the 486 rows of pixels it reaches
      {80, 25, 800, 500, true, 777, 486},
      {80, 24, 800, 480, true, 720, 440},    // 640x400 centred: nearly as large as 710x444, and crisp
      {132, 43, 1320, 860, true, 980, 630},  // 640x400 centred: no xterm image reaches past 1000 pixels
      {64, 20, 640, 400, true, 627, 384},    // too low to centre: at the top, as large as it reaches
      {80, 24, 480, 312, false, 0, 0},  // a 6x13 font: 480x312 pixels hold no 640x400 screen
  };
  for (const Case& c : table) {
    SCOPED_TRACE(std::to_string(c.cols) + "x" + std::to_string(c.rows) + " of " + std::to_string(c.xpixel) + "x" +
                 std::to_string(c.ypixel) + " pixels");
    Place place;
    place.drive.write_file("PIC.ANS", "\x1b[1;33;44mDRAVPACK\x1b[0m\r\n");
    TerminalProfile p = sixel_terminal();
    p.xpixel = static_cast<unsigned short>(c.xpixel);
    p.ypixel = static_cast<unsigned short>(c.ypixel);
    FakeTerminal t(p, {harness::bin_path("doscmd"), "/C", "type pic.ans"},
                   place.env({{"PACK_SCREEN", ""}, {"COMSPEC", harness::bin_path("doscmd")}}), true, true, c.cols,
                   c.rows);
    if (!c.pixels) {
      EXPECT_TRUE(t.wait_for("enlarge the window")) << t.output();
      t.signal(SIGTERM);
      t.wait_exit();
      continue;
    }
    EXPECT_EQ(t.wait_exit(), 0);
    const std::string& out = t.output();
    EXPECT_EQ(out.find("enlarge the window"), std::string::npos);
    const std::string start = "\x1b[?80h\x1bP0;1;0q\"1;1;";
    const std::size_t image = out.find(start);
    ASSERT_NE(image, std::string::npos) << "no sixel screen";
    int w = 0, h = 0;
    ASSERT_EQ(std::sscanf(out.c_str() + image + start.size(), "%d;%d", &w, &h), 2);
    // The whole screen first, centred in the window, aspect kept.
    EXPECT_EQ(w, c.right);
    EXPECT_EQ(h, c.bottom);
    EXPECT_NE(out.find("\x1b[?80l", image), std::string::npos) << "display mode ends after the image";
  }
}

TEST(TerminalDetection, SettingsOverrideTheAnswers) {
  Place place;
  FakeTerminal t(kitty_terminal(), {harness::bin_path("termcheck")},
                 place.env({{"PACK_COLOURS", "24bit"}, {"PACK_SCREEN", "text"}, {"PACK_GRAPHICS", "symbols"},
                            {"PACK_BAUD", "2400"}}));
  std::string card = card_of(t);
  for (const char* e : {"Colours   24bit: exact VGA colours as RGB (PACK_COLOURS)", "Screen    text: PACK_SCREEN=text",
                        "Pictures  symbols; speed 2400 bits per second (PACK_BAUD)"})
    EXPECT_NE(card.find(e), std::string::npos) << e << "\n" << card;
  EXPECT_EQ(t.count("\x1b]4;1;rgb:aa/00/00"), 0) << "the palette is left alone when 24-bit colour is chosen";
}

// The prompt, typed at after the answers came: exactly what was typed
// arrives, whether the answers came at once, late (after the wait) or never.
TEST(TerminalDetection, NoAnswerReachesThePromptAsKeys) {
  TerminalProfile late = sixel_terminal();
  late.delay_ms = 300;
  TerminalProfile late_kitty = kitty_terminal();
  late_kitty.delay_ms = 250;
  // Late, and each answer string in two parts further apart than the Esc wait.
  TerminalProfile slow_link = sixel_terminal();
  slow_link.delay_ms = 150;
  slow_link.split_ms = 120;
  const std::pair<const char*, TerminalProfile> table[] = {
      {"sixel", sixel_terminal()}, {"kitty", kitty_terminal()}, {"wide", wide_terminal()},
      {"silent", silent_terminal()}, {"late sixel", late}, {"late kitty", late_kitty}, {"slow link", slow_link}};
  for (const auto& [name, profile] : table) {
    Place place;
    FakeTerminal t(profile, {harness::bin_path("doscmd")}, place.env());
    ASSERT_TRUE(t.wait_for("C:\\>")) << name;
    t.run_for(profile.delay_ms + profile.split_ms + 100);  // late answers arrive while the prompt reads keys
    std::size_t mark = t.output().size();
    t.type("echo ok\r");
    ASSERT_TRUE(t.wait_for("C:\\>", 5000, mark)) << name;
    t.type("exit\r");
    EXPECT_EQ(t.wait_exit(), 0) << name;
    std::vector<std::string> rows = t.last_screen();
    std::vector<std::string> expect = {"", "C:\\>echo ok", "ok", "", "C:\\>exit"};
    EXPECT_EQ(rows, expect) << name << "\n" << joined(rows);
  }
}

// A key typed while the terminal is being asked is kept, in order.
TEST(TerminalDetection, KeysTypedDuringTheWaitAreKept) {
  TerminalProfile p = sixel_terminal();
  p.delay_ms = 60;  // the answers come after the keys, inside the wait
  Place place;
  FakeTerminal t(p, {harness::bin_path("doscmd")}, place.env());
  ASSERT_TRUE(t.wait_for("\x1b[c"));
  std::size_t mark = t.output().size();
  t.type("echo ab\r");
  ASSERT_TRUE(t.wait_for("C:\\>", 5000, mark));
  t.type("exit\r");
  EXPECT_EQ(t.wait_exit(), 0);
  std::string screen = joined(t.last_screen());
  EXPECT_NE(screen.find("C:\\>echo ab\nab\n"), std::string::npos) << screen;
}

TEST(TerminalDetection, LaterProgramsDoNotAskAgain) {
  Place place;
  FakeTerminal t(kitty_terminal(), {harness::bin_path("doscmd")}, place.env());
  ASSERT_TRUE(t.wait_for("C:\\>"));
  t.type("termcheck\r");
  ASSERT_TRUE(t.wait_for("Any key leaves")) << t.output();
  std::size_t mark = t.output().size();
  t.type("q");
  ASSERT_TRUE(t.wait_for("C:\\>", 5000, mark));
  t.type("exit\r");
  EXPECT_EQ(t.wait_exit(), 0);
  for (const char* q : kQueries) EXPECT_EQ(t.count(q), 1) << "asked again: " << q;
  // The child's card shows what the first program found.
  EXPECT_NE(t.output().find("sixel no, kitty yes, cell 10x20 pixels (answered)"), std::string::npos);
}

// At the pack's prompt termcheck is found beside the interpreter, as the
// pack's other programs are, when the build's folder is not on PATH.
TEST(TerminalDetection, TermcheckRunsFromThePromptWithoutPath) {
  Place place;
  FakeTerminal t(kitty_terminal(), {harness::bin_path("doscmd")},
                 place.env({{"PATH", "/usr/bin:/bin"}, {"COMSPEC", harness::bin_path("doscmd")}}));
  ASSERT_TRUE(t.wait_for("C:\\>"));
  t.type("termcheck\r");
  ASSERT_TRUE(t.wait_for("Any key leaves")) << t.output();
  std::size_t mark = t.output().size();
  t.type("q");
  ASSERT_TRUE(t.wait_for("C:\\>", 5000, mark));
  t.type("exit\r");
  EXPECT_EQ(t.wait_exit(), 0);
}

TEST(TerminalDetection, NoQueriesWhenInputOrOutputIsNoTerminal) {
  for (bool input_tty : {false, true}) {
    Place place;
    FakeTerminal t(kitty_terminal(), {harness::bin_path("doscmd"), "/C", "echo hi"}, place.env(), input_tty,
                   !input_tty);
    EXPECT_EQ(t.wait_exit(), 0);
    EXPECT_NE(t.output().find("hi"), std::string::npos);
    for (const char* q : kQueries) EXPECT_EQ(t.count(q), 0) << (input_tty ? "output" : "input") << " not a tty: " << q;
  }
}

// Where the palette was set, the user's own entries come back on the way
// out: at the end and when the program is ended by a signal.
TEST(TerminalDetection, TheUsersPaletteComesBack) {
  for (int sig : {0, SIGTERM, SIGHUP}) {
    Place place;
    FakeTerminal t(sixel_terminal(), {harness::bin_path("doscmd")}, place.env());
    ASSERT_TRUE(t.wait_for("C:\\>"));
    EXPECT_NE(t.output().find("\x1b]4;1;rgb:aa/00/00\x1b\\"), std::string::npos) << "VGA red set";
    std::size_t set_at = t.output().find("\x1b]4;1;rgb:aa/00/00\x1b\\");
    if (sig) t.signal(sig);
    else t.type("exit\r");
    t.wait_exit();
    std::string after = t.output().substr(set_at);
    for (int n = 0; n < 16; ++n) {
      std::string hex = harness::user_palette_entry(n);
      // Reported with 16 bits a component, put back with 8.
      std::string back = "\x1b]4;" + std::to_string(n) + ";rgb:" + hex.substr(4, 2) + "/" + hex.substr(9, 2) + "/" +
                         hex.substr(14, 2) + "\x1b\\";
      EXPECT_NE(after.find(back), std::string::npos) << "signal " << sig << ": entry " << n;
    }
  }
}

}  // namespace
