// The ANSI.SYS stream on the screen model: bytes in, cells out.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

#include "common/screen/ansi_parser.h"
#include "common/screen/ansi_screen.h"
#include "harness.h"
#include "scroll_counter.h"
#include "common/screen/screen.h"

namespace {

struct Fixture {
  screen::Model model;
  screen::Screen screen{model, nullptr};
  ansi::Parser parser;
  ansi::ScreenExecutor exec{screen};
  void push(const std::string& bytes) {
    parser.feed(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), exec);
  }
  char ch(int row, int col) const { return static_cast<char>(model.cells[row][col].ch); }
  uint8_t attr(int row, int col) const { return model.cells[row][col].attr; }
};

struct Case {
  const char* name;
  std::string bytes;
  int row, col;        // a cell to look at
  char ch;
  int attr;            // -1: not checked
  int cursor_row, cursor_col;
};

const Case kCases[] = {
    {"plain text", "AB", 0, 1, 'B', 0x07, 0, 2},
    {"cursor position", "\x1b[5;10HX", 4, 9, 'X', 0x07, 4, 10},
    {"position defaults to home", "abc\x1b[HZ", 0, 0, 'Z', -1, 0, 1},
    {"f is a position too", "\x1b[2;3fQ", 1, 2, 'Q', -1, 1, 3},
    {"moves clamp at the edges", "\x1b[99;99HX\x1b[200A\x1b[200DY", 0, 0, 'Y', -1, 0, 1},
    {"forward and down", "\x1b[3C\x1b[2BX", 2, 3, 'X', -1, 2, 4},
    {"bold bright foreground", "\x1b[1;31mR", 0, 0, 'R', 0x0C, 0, 1},
    {"background and blink", "\x1b[5;44;33mY", 0, 0, 'Y', 0x80 | 0x16, 0, 1},
    {"reset", "\x1b[1;32m\x1b[0mN", 0, 0, 'N', 0x07, 0, 1},
    {"empty m resets", "\x1b[1;35m\x1b[mN", 0, 0, 'N', 0x07, 0, 1},
    {"bright foreground 90-97 ignored", "\x1b[0;32m\x1b[91;97mG", 0, 0, 'G', 0x02, 0, 1},
    {"bright background 100-107 ignored", "\x1b[0;44m\x1b[101;107mB", 0, 0, 'B', 0x17, 0, 1},
    {"ignored among known ones", "\x1b[31;93;1;104;42mK", 0, 0, 'K', 0x2C, 0, 1},
    {"reverse", "\x1b[7mV", 0, 0, 'V', 0x70, 0, 1},
    {"concealed", "\x1b[34;8mC", 0, 0, 'C', 0x00, 0, 1},
    {"save and restore cursor", "\x1b[3;3H\x1b[s\x1b[10;10H\x1b[uS", 2, 2, 'S', -1, 2, 3},
    {"clear screen homes", "xyz\x1b[2J", 0, 0, ' ', -1, 0, 0},
    {"clear to end of line", "abcdef\x1b[1;3H\x1b[K", 0, 4, ' ', -1, 0, 2},
    {"CR LF", "ab\r\ncd", 1, 1, 'd', -1, 1, 2},
    {"bare LF starts the next row", "ab\ncd", 1, 0, 'c', -1, 1, 2},
    {"backspace", "ab\bX", 0, 1, 'X', -1, 0, 2},
    {"tab to column 9", "a\tb", 0, 8, 'b', -1, 0, 9},
    {"key reassignment ignored", "\x1b[65;66pA", 0, 0, 'A', 0x07, 0, 1},
    {"unknown sequence dropped", "\x1b[12zQ", 0, 0, 'Q', -1, 0, 1},
    {"lone ESC dropped", "\x1bXY", 0, 0, 'X', -1, 0, 2},
    {"control glyphs printed", "\x01\x1a", 0, 1, '\x1a', -1, 0, 2},
    {"overlong parameters ignored", "\x1b[1;2;3;4;5;6;7;8;9;10;11;12;13;14;15;16;17;18mZ", 0, 0, 'Z', 0x07, 0, 1},
    {"huge numbers capped", "\x1b[99999999999;5HX", 24, 4, 'X', -1, 24, 5},
};

TEST(AnsiStream, Cases) {
  for (const auto& c : kCases) {
    Fixture f;
    f.push(c.bytes);
    EXPECT_EQ(f.ch(c.row, c.col), c.ch) << c.name;
    if (c.attr >= 0) {
      EXPECT_EQ(f.attr(c.row, c.col), c.attr) << c.name;
    }
    EXPECT_EQ(f.model.row, c.cursor_row) << c.name;
    EXPECT_EQ(f.model.col, c.cursor_col) << c.name;
  }
}

TEST(AnsiStream, SequenceSplitAcrossWrites) {
  const std::string bytes = "\x1b[1;33;44mHi\x1b[12;40HZ";
  for (size_t cut = 0; cut <= bytes.size(); ++cut) {
    Fixture f;
    f.push(bytes.substr(0, cut));
    f.push(bytes.substr(cut));
    EXPECT_EQ(f.ch(0, 0), 'H') << cut;
    EXPECT_EQ(f.attr(0, 0), 0x1E) << cut;
    EXPECT_EQ(f.ch(11, 39), 'Z') << cut;
  }
}

// The wrap of the BIOS teletype: the character written in column 80 takes
// the cursor to column 1 of the next row at once, and the one written in the
// last cell of the screen scrolls it at once. Each case differs from a wrap
// that waits for the next character (as a VT100 does); the ones ansilove
// draws are also in tests/e2e/wrap_art and compared with it cell by cell.
struct WrapCase {
  const char* name;
  std::string bytes;
  struct At { int row, col; char ch; } cells[3];
  int cursor_row, cursor_col;
  int scrolls;
};

const std::string kFull(80, 'a');
const std::string k24Rows = [] {
  std::string s = "top";
  for (int i = 0; i < 24; ++i) s += "\r\n";
  return s;
}();

const WrapCase kWrapCases[] = {
    {"a full row leaves the cursor on the next row", kFull, {{0, 79, 'a'}, {1, 0, ' '}}, 1, 0, 0},
    {"a full row then CR LF leaves an empty row", kFull + "\r\nB", {{1, 0, ' '}, {2, 0, 'B'}}, 2, 1, 0},
    {"a bare LF after a full row too", kFull + "\nB", {{1, 0, ' '}, {2, 0, 'B'}}, 2, 1, 0},
    {"CR LF ESC[A comes back to the row below the full one", "x\r\n" + kFull + "\r\n\x1b[AB",
     {{1, 79, 'a'}, {2, 0, 'B'}}, 2, 1, 0},
    {"ESC[A goes up into the full row, at column 1", "x\r\n" + kFull + "\x1b[AB", {{1, 0, 'B'}, {1, 1, 'a'}}, 1, 1, 0},
    {"ESC[A ESC[nC jumps into the full row", "x\r\n" + kFull + "\x1b[A\x1b[5CB",
     {{1, 5, 'B'}, {1, 79, 'a'}, {0, 0, 'x'}}, 1, 6, 0},
    {"ESC[nC moves along the next row", kFull + "\x1b[5CB", {{1, 5, 'B'}, {0, 79, 'a'}}, 1, 6, 0},
    {"ESC[s saves the next row's start", kFull + "\x1b[s\r\nyyy\x1b[uB", {{1, 0, 'B'}, {2, 0, 'y'}, {0, 79, 'a'}},
     1, 1, 0},
    {"ESC[K clears the next row, not column 80", kFull + "\x1b[K", {{0, 79, 'a'}}, 1, 0, 0},
    {"backspace does not go back onto the full row", kFull + "\bB", {{1, 0, 'B'}, {0, 79, 'a'}}, 1, 1, 0},
    {"a full last row scrolls at once", k24Rows + kFull, {{23, 79, 'a'}, {24, 0, ' '}, {0, 0, ' '}}, 24, 0, 1},
    {"a full last row then CR LF scrolls twice", k24Rows + kFull + "\r\nB", {{22, 0, 'a'}, {23, 0, ' '}, {24, 0, 'B'}},
     24, 1, 2},
    {"the last cell scrolls at once", "\x1b[25;80HZ", {{23, 79, 'Z'}, {24, 79, ' '}}, 24, 0, 1},
    {"the last cell then ESC[A", "\x1b[25;80HZ\x1b[AB", {{23, 0, 'B'}, {23, 79, 'Z'}}, 23, 1, 1},
    {"wrap off: column 80 takes every later character", "\x1b[?7l" + std::string(85, 'a') + "Z",
     {{0, 79, 'Z'}, {0, 78, 'a'}, {1, 0, ' '}}, 0, 79, 0},
    {"wrap off: the last cell never scrolls", "\x1b[?7l\x1b[25;79HYZZ", {{24, 78, 'Y'}, {24, 79, 'Z'}}, 24, 79, 0},
    {"wrap on again: column 80 wraps at once", "\x1b[?7l" + kFull + "\x1b[?7hZ", {{0, 79, 'Z'}, {1, 0, ' '}}, 1, 0, 0},
    {"ESC[=7l is wrap off too", "\x1b[=7l" + kFull + "Z", {{0, 79, 'Z'}}, 0, 79, 0},
    {"a tab stops at column 80", std::string(75, 't') + "\tB", {{0, 79, 'B'}}, 1, 0, 0},
};

TEST(AnsiStream, WrapsAsTheBiosTeletype) {
  for (const auto& c : kWrapCases) {
    for (bool whole : {true, false}) {
      Fixture f;
      harness::ScrollCounter counter;
      f.screen.set_sink(&counter);
      if (whole) {
        f.push(c.bytes);
      } else {
        for (char ch : c.bytes) f.push(std::string(1, ch));
      }
      for (const auto& at : c.cells) {
        if (at.ch == 0) continue;
        EXPECT_EQ(f.ch(at.row, at.col), at.ch) << c.name << " at " << at.row << "," << at.col << (whole ? "" : " (split)");
      }
      EXPECT_EQ(f.model.row, c.cursor_row) << c.name;
      EXPECT_EQ(f.model.col, c.cursor_col) << c.name;
      EXPECT_EQ(counter.scrolls, c.scrolls) << c.name;
    }
  }
}

// Positioned writes (a form's fields, a viewer's lines) never wrap or
// scroll, not even in the last cell.
TEST(ScreenModel, PositionedWritesNeverWrapOrScroll) {
  struct Positioned { const char* name; int row, col; std::string text; int cursor_col; };
  const Positioned cases[] = {
      {"to the end of the last row", 24, 70, std::string(10, 'p'), 79},
      {"past the end of the last row", 24, 75, std::string(20, 'p'), 79},
      {"the last cell alone", 24, 79, "p", 79},
      {"inside a row", 3, 10, "ppp", 13},
  };
  for (const auto& c : cases) {
    Fixture f;
    f.model.cells[0][0] = screen::Cell{'T', 0x07};
    f.screen.move_to(c.row, c.col);
    f.screen.put_cells(reinterpret_cast<const uint8_t*>(c.text.data()), c.text.size());
    EXPECT_EQ(f.ch(0, 0), 'T') << c.name << ": nothing scrolled";
    EXPECT_EQ(f.ch(c.row, c.col), 'p') << c.name;
    int last = std::min(79, c.col + static_cast<int>(c.text.size()) - 1);
    EXPECT_EQ(f.ch(c.row, last), 'p') << c.name;
    if (c.row + 1 < screen::kRows) {
      EXPECT_EQ(f.ch(c.row + 1, 0), ' ') << c.name;
    }
    EXPECT_EQ(f.model.row, c.row) << c.name;
    EXPECT_EQ(f.model.col, c.cursor_col) << c.name;
  }
}

TEST(AnsiStream, ClearUsesCurrentBackground) {
  Fixture f;
  f.push("\x1b[44mabc\x1b[2J");
  EXPECT_EQ(f.attr(10, 10) & 0x70, 0x10);  // 44 is blue, PC colour 1
}

std::string read_corpus(const std::string& rel) {
  std::string s = harness::read_file(harness::corpus_path(rel));
  auto eof = s.find('\x1a');
  return eof == std::string::npos ? s : s.substr(0, eof);
}

// Every corpus picture goes through, byte by byte and all at once, to the
// same screen.
TEST(AnsiStream, CorpusPicturesSameSplitOrWhole) {
  for (const char* name : {"ans/alv_bs-ansilove.ans", "ans/alv_cl!-al05.ans", "ans/alv_n-silove.ans",
                           "ans/x84_shl-wntr.asc", "ans/x84_us-path.ans", "ans/x84_jah-menu.ans",
                           "ans/enig_MSGLIST.ANS", "ans/enig_40col_MMENU.ANS", "ans/a2u_md-lof1.ans",
                           "ans/a2u_bbslst11.ans", "ans/a2u_xmascard.ans"}) {
    std::string bytes = read_corpus(name);
    ASSERT_FALSE(bytes.empty()) << name;
    Fixture whole, split;
    whole.push(bytes);
    for (char c : bytes) split.push(std::string(1, c));
    EXPECT_EQ(0, std::memcmp(&whole.model.cells, &split.model.cells, sizeof whole.model.cells)) << name;
  }
}

}  // namespace

namespace {

// Cells of two corpus pictures, as ansilove renders them too (the
// cell-by-cell comparison with ansilove is an end-to-end test).
TEST(AnsiStream, CorpusCellsPinned) {
  struct Pin { const char* file; int row, col; uint8_t ch, attr; };
  const Pin pins[] = {
      {"ans/a2u_xmascard.ans", 0, 9, 219, 218},   // iCE: blink bit set on a full block
      {"ans/a2u_xmascard.ans", 5, 48, 196, 12},
      {"ans/a2u_xmascard.ans", 13, 33, 'l', 15},
      {"ans/a2u_xmascard.ans", 19, 29, 'i', 15},
      {"ans/alv_bs-ansilove.ans", 0, 59, 220, 7},
      {"ans/alv_bs-ansilove.ans", 4, 28, 222, 8},
      {"ans/alv_bs-ansilove.ans", 7, 23, 178, 8},
      {"ans/alv_bs-ansilove.ans", 10, 24, 219, 2},
      {"ans/alv_bs-ansilove.ans", 16, 28, 177, 127},
  };
  for (const auto& p : pins) {
    Fixture f;
    f.push(read_corpus(p.file));
    EXPECT_EQ(f.model.cells[p.row][p.col].ch, p.ch) << p.file << " " << p.row << "," << p.col;
    EXPECT_EQ(f.model.cells[p.row][p.col].attr, p.attr) << p.file << " " << p.row << "," << p.col;
  }
}

}  // namespace
