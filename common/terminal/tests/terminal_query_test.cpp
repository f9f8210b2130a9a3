// What the terminal's answers, its environment and the settings make of
// the capabilities kept in the segment; the batch itself; the palette's
// way in and out.
#include "common/terminal/terminal_query.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/terminal/terminal_palette.h"

namespace {

terminal::Caps read_answers(const std::string& bytes, int cols = 80, int rows = 25) {
  terminal::Caps caps{};
  caps.cols = static_cast<uint16_t>(cols);
  caps.rows = static_cast<uint16_t>(rows);
  terminal::AnswerReader reader(caps);
  keyboard::Decoder d;
  d.set_answer_sink(&reader);
  std::vector<int> keys;
  for (unsigned char b : bytes) d.add(b, [&keys](int k) { keys.push_back(k); });
  EXPECT_TRUE(keys.empty()) << "an answer became a key";
  EXPECT_EQ(reader.sentinel_seen(), caps.answered == 1);
  return caps;
}

std::string palette_answers(const char* spec_format) {
  std::string out;
  for (int i = 0; i < 16; ++i) {
    char b[64];
    std::snprintf(b, sizeof b, spec_format, i, i * 16, i * 16);
    out += b;
  }
  return out;
}

TEST(TerminalAnswers, FillTheCapabilities) {
  // A sixel terminal that lets its palette be read but gives no cell size.
  terminal::Caps x = read_answers("\x1bP>|XTerm(379)\x1b\\" +
                                  palette_answers("\x1b]4;%d;rgb:%02x%02x/0000/ffff\x1b\\") +
                                  "\x1b[2;2R\x1b[?63;1;2;4;6;9;15;16;22c");
  EXPECT_TRUE(x.answered);
  EXPECT_TRUE(x.sixel);
  EXPECT_FALSE(x.kitty);
  EXPECT_STREQ(x.version, "XTerm(379)");
  EXPECT_TRUE(x.palette);
  EXPECT_EQ(x.palette_mask, 0xFFFF);
  EXPECT_EQ(x.user_palette[1][0], 0x10);  // "1010" scaled to 8 bits
  EXPECT_EQ(x.user_palette[1][2], 0xFF);
  EXPECT_TRUE(x.width_answered);
  EXPECT_FALSE(x.ambiguous_wide);
  EXPECT_EQ(x.cell_width, 0);

  // A kitty terminal: graphics, cell size, two-digit palette entries.
  terminal::Caps k = read_answers("\x1b_Gi=31;OK\x1b\\\x1bP>|kitty(0.26.5)\x1b\\\x1b[6;20;10t\x1b[4;500;800t" +
                                  palette_answers("\x1b]4;%d;rgb:f/%02x/%02x\x07") + "\x1b[2;2R\x1b[?62;c");
  EXPECT_TRUE(k.kitty);
  EXPECT_FALSE(k.sixel);
  EXPECT_EQ(k.cell_width, 10);
  EXPECT_EQ(k.cell_height, 20);
  EXPECT_EQ(k.cell_source, terminal::kCellAnswered);
  EXPECT_TRUE(k.palette);
  EXPECT_EQ(k.user_palette[15][0], 0xFF);  // one hex digit "f" is full
  EXPECT_EQ(k.user_palette[15][1], 0xF0);

  // Ambiguous characters drawn wide; the window size in pixels gives the cell.
  terminal::Caps w = read_answers("\x1b[4;500;800t\x1b[2;3R\x1b[?62;22c");
  EXPECT_TRUE(w.ambiguous_wide);
  EXPECT_EQ(w.cell_width, 10);
  EXPECT_EQ(w.cell_height, 20);
  EXPECT_EQ(w.cell_source, terminal::kCellWindowPixels);
  EXPECT_FALSE(w.palette);

  // Answers that do not fit are no capability.
  terminal::Caps odd = read_answers("\x1b_Gi=31;ENOTSUPPORTED:no\x1b\\\x1b]4;16;rgb:ff/ff/ff\x1b\\"
                                    "\x1b]4;3;rgb:fffff/0/0\x1b\\\x1b[6;0;0t\x1b[5;2R\x1b[?1;2c");
  EXPECT_FALSE(odd.kitty);
  EXPECT_EQ(odd.palette_mask, 0);
  EXPECT_EQ(odd.cell_width, 0);
  EXPECT_FALSE(odd.width_answered);  // a report from another row than the probe's
  EXPECT_FALSE(odd.sixel);           // 2 in the attributes, not 4
}

TEST(TerminalAnswers, TheLargestSixelImage) {
  // XTSMGRAPHICS: item 2 (sixel geometry), status 0 (success), width, height.
  terminal::Caps told = read_answers("\x1b[?2;0;1920;1080S\x1b[?62;4c");
  EXPECT_EQ(told.sixel_max_width, 1920);
  EXPECT_EQ(told.sixel_max_height, 1080);
  // A failed read, or another item, says nothing.
  for (const char* answer : {"\x1b[?2;3;0;0S", "\x1b[?1;0;256S", "\x1b[?2;0;0;0S"}) {
    terminal::Caps c = read_answers(std::string(answer) + "\x1b[?62;4c");
    EXPECT_EQ(c.sixel_max_width, 0) << answer + 1;
  }
  // xterm does not answer it: its default stands in; another terminal's silence is no limit.
  char* no_env[] = {nullptr};
  terminal::Caps xterm = read_answers("\x1bP>|XTerm(379)\x1b\\\x1b[?63;4c");
  terminal::settle(xterm, no_env, 80, 25, 800, 500);
  EXPECT_EQ(xterm.sixel_max_width, terminal::kXtermGraphicSize);
  terminal::Caps other = read_answers("\x1bP>|foot(1.13)\x1b\\\x1b[?62;4c");
  terminal::settle(other, no_env, 80, 25, 800, 500);
  EXPECT_EQ(other.sixel_max_width, 0);
  terminal::settle(told, no_env, 80, 25, 800, 500);
  EXPECT_EQ(told.sixel_max_width, 1920) << "an answer is kept";
}

TEST(TerminalAnswers, FifteenPaletteEntriesAreNotAPalette) {
  std::string all = palette_answers("\x1b]4;%d;rgb:%02x/%02x/00\x1b\\");
  std::string without_last = all.substr(0, all.rfind("\x1b]4;15;"));
  EXPECT_FALSE(read_answers(without_last + "\x1b[?62c").palette);
  EXPECT_TRUE(read_answers(all + "\x1b[?62c").palette);
}

// 24-bit colour as the terminal tells it, and its own colours: the forms
// terminals answer in, and what is no answer of 24-bit colour.
TEST(TerminalAnswers, TrueColourAndTheTerminalsOwnColours) {
  struct Case {
    const char* name;
    std::string answers;
    bool truecolour;
  } cases[] = {
      {"DECRQSS with colons and the colour space", "\x1bP1$r0;48:2::1:2:3m\x1b\\", true},
      {"DECRQSS with colons, no colour space", "\x1bP1$r48:2:1:2:3m\x1b\\", true},
      {"DECRQSS with semicolons", "\x1bP1$r0;48;2;1;2;3m\x1b\\", true},
      {"DECRQSS: the nearest of 256", "\x1bP1$r0;48;5;16m\x1b\\", false},
      {"DECRQSS: the colour dropped", "\x1bP1$r0m\x1b\\", false},
      {"DECRQSS not known", "\x1bP0$r\x1b\\", false},
      {"XTGETTCAP RGB", "\x1bP1+r524742=382F382F38\x1b\\", true},
      {"XTGETTCAP Tc", "\x1bP0+r524742\x1b\\\x1bP1+r5463\x1b\\", true},
      {"XTGETTCAP neither", "\x1bP0+r524742\x1b\\\x1bP0+r5463\x1b\\", false},
      {"XTGETTCAP another name", "\x1bP1+r524743\x1b\\", false},
  };
  for (const Case& c : cases) {
    terminal::Caps caps = read_answers(c.answers + "\x1b[?62c");
    EXPECT_EQ(caps.truecolour_answered, c.truecolour) << c.name;
    char* env[] = {nullptr};
    terminal::settle(caps, env, 80, 25, 0, 0);
    EXPECT_EQ(caps.truecolour, c.truecolour) << c.name << ": without COLORTERM";
  }
  // A light theme's own colours, one with BEL and one with ST.
  terminal::Caps light = read_answers("\x1b]10;rgb:0000/0000/0000\x07\x1b]11;rgb:ffff/ffff/ffff\x1b\\\x1b[?62c");
  EXPECT_EQ(light.default_answered, 3);
  EXPECT_EQ(light.default_bg[0], 255);
  EXPECT_EQ(light.default_fg[2], 0);
  terminal::Caps bg_only = read_answers("\x1b]11;rgb:1c/1c/1c\x1b\\\x1b[?62c");
  EXPECT_EQ(bg_only.default_answered, 2);
  EXPECT_EQ(bg_only.default_bg[1], 0x1c);
}

TEST(TerminalAnswers, TheBatchAsksForTrueColourAndTheOwnColours) {
  const std::string batch(terminal::query_batch());
  for (const char* q : {"\x1b]10;?", "\x1b]11;?", "\x1bP$qm", "\x1bP+q524742", "\x1bP+q5463"})
    EXPECT_NE(batch.find(q), std::string::npos) << q;
  // The 24-bit background set for the question is reset before anything is drawn.
  EXPECT_LT(batch.find("48;2;1;2;3m"), batch.find("\x1b[0m", batch.find("48;2;1;2;3m")));
  EXPECT_LT(batch.find("\x1b[0m", batch.find("48;2;1;2;3m")), batch.find("\x1b[2J"));
}

struct SettleCase {
  const char* name;
  std::vector<const char*> env;
  bool palette_answered, kitty;
  uint8_t colours;
  bool forced;
};

TEST(TerminalSettle, ColoursFromSettingAnswersAndEnvironment) {
  using namespace terminal;
  const SettleCase table[] = {
      {"palette answered", {"TERM=xterm-256color"}, true, false, kColoursPalette, false},
      {"palette answered beats COLORTERM", {"COLORTERM=truecolor"}, true, false, kColoursPalette, false},
      {"no palette, COLORTERM", {"COLORTERM=truecolor"}, false, false, kColours24bit, false},
      {"no palette, COLORTERM=24bit", {"COLORTERM=24bit"}, false, false, kColours24bit, false},
      {"no palette, TERM direct", {"TERM=xterm-direct"}, false, false, kColours24bit, false},
      {"kitty graphics have 24-bit colour", {"TERM=xterm"}, false, true, kColours24bit, false},
      {"nothing said", {"TERM=xterm"}, false, false, kColours16, false},
      {"forced 24bit", {"PACK_COLOURS=24bit"}, true, false, kColours24bit, true},
      {"forced 16", {"PACK_COLOURS=16", "COLORTERM=truecolor"}, true, false, kColours16, true},
      {"forced palette without an answer", {"PACK_COLOURS=palette"}, false, false, kColoursPalette, true},
      {"unknown setting is ignored", {"PACK_COLOURS=many", "COLORTERM=truecolor"}, false, false, kColours24bit, false},
  };
  for (const SettleCase& c : table) {
    std::vector<char*> env;
    for (const char* e : c.env) env.push_back(const_cast<char*>(e));
    env.push_back(nullptr);
    Caps caps{};
    caps.palette = c.palette_answered;
    caps.kitty = c.kitty;
    settle(caps, env.data(), 0, 0, 0, 0);
    EXPECT_EQ(caps.colours, c.colours) << c.name;
    EXPECT_EQ(caps.colours_forced, c.forced) << c.name;
  }
}

TEST(TerminalSettle, WindowSizeAndTmux) {
  char tmux[] = "TMUX=/tmp/tmux-0/default,1,0";
  char* env[] = {tmux, nullptr};
  terminal::Caps caps{};
  terminal::settle(caps, env, 100, 40, 1000, 800);
  EXPECT_TRUE(caps.under_tmux);
  EXPECT_EQ(caps.cols, 100);
  EXPECT_EQ(caps.cell_width, 10);
  EXPECT_EQ(caps.cell_height, 20);
  EXPECT_EQ(caps.cell_source, terminal::kCellWindowPixels);
  // An answered cell size is kept; empty pixel fields give none.
  terminal::Caps answered{};
  answered.cell_width = 9;
  answered.cell_height = 18;
  answered.cell_source = terminal::kCellAnswered;
  terminal::settle(answered, env, 100, 40, 1000, 800);
  EXPECT_EQ(answered.cell_width, 9);
  terminal::Caps none{};
  terminal::settle(none, env, 100, 40, 0, 0);
  EXPECT_EQ(none.cell_width, 0);
  EXPECT_EQ(none.cell_source, terminal::kCellUnknown);
}

TEST(TerminalQueries, OneBatchWithTheSentinelLast) {
  std::string_view b = terminal::query_batch();
  for (const char* q : {"\x1b_Gi=31,", "a=q", "\x1b[>0q", "\x1b[16t", "\x1b[14t", "\x1b[?2;1S", "\x1b]4;0;?", "\x1b]4;15;?", "\x1b[6n"})
    EXPECT_NE(b.find(q), std::string_view::npos) << q;
  EXPECT_TRUE(b.ends_with("\x1b[c"));
  // The width probe: on row 2, one character of ambiguous width, then the report.
  std::size_t probe = b.find("\x1b[6n");
  EXPECT_NE(b.substr(0, probe).rfind("\x1b[2;1H\xe2\x94\x80"), std::string_view::npos);
  EXPECT_EQ(terminal::kProbeRow, 2);
}

TEST(TerminalPalette, SetToVgaAndPutBack) {
  char b[terminal::kPaletteSequenceRoom];
  std::string set(b, terminal::vga_palette_sequence(b));
  // PC colour 4 (red) is ANSI colour 1; PC 6 is brown, ANSI 3; 14 yellow is ANSI 11.
  EXPECT_NE(set.find("\x1b]4;1;rgb:aa/00/00\x1b\\"), std::string::npos);
  EXPECT_NE(set.find("\x1b]4;3;rgb:aa/55/00\x1b\\"), std::string::npos);
  EXPECT_NE(set.find("\x1b]4;11;rgb:ff/ff/55\x1b\\"), std::string::npos);
  EXPECT_NE(set.find("\x1b]4;4;rgb:00/00/aa\x1b\\"), std::string::npos);
  terminal::Caps caps{};
  caps.palette_mask = 0x7FFF;  // entry 15 was not reported
  caps.user_palette[2][0] = 0x12;
  caps.user_palette[2][1] = 0x34;
  caps.user_palette[2][2] = 0x56;
  std::string back(b, terminal::user_palette_sequence(caps, b));
  EXPECT_NE(back.find("\x1b]4;2;rgb:12/34/56\x1b\\"), std::string::npos);
  EXPECT_NE(back.find("\x1b]104;15\x1b\\"), std::string::npos);
  EXPECT_EQ(back.find("\x1b]4;15;"), std::string::npos);
}

}  // namespace
