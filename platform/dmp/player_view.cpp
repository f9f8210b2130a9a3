// Layout of the player's screen: white and yellow on blue in a double
// frame, level bars green, yellow and red.
#include "player_view.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "cp437.h"

namespace dmp {
namespace {

using screen::Cell;
using screen::kCols;
using screen::kRows;

// Attributes: background blue.
constexpr uint8_t kFrame = 0x1B, kLabel = 0x17, kValue = 0x1F, kTitle = 0x1E, kDim = 0x18;
constexpr uint8_t kLow = 0x1A, kMid = 0x1E, kHigh = 0x1C;
// Code page 437 frame pieces.
constexpr uint8_t kDoubleH = 0xCD, kDoubleV = 0xBA, kTopLeft = 0xC9, kTopRight = 0xBB,
                  kBottomLeft = 0xC8, kBottomRight = 0xBC, kTeeLeft = 0xC7, kTeeRight = 0xB6,
                  kSingleH = 0xC4, kSingleV = 0xB3, kTeeDown = 0xC2, kTeeUp = 0xC1,
                  kBlock = 0xDB, kShade = 0xB0;

constexpr int kPanelDivider = 39;

class Painter {
 public:
  explicit Painter(Frame& f) : f_(f) {}
  void put(int row, int col, uint8_t ch, uint8_t attr) {
    if (row >= 0 && row < kRows && col >= 0 && col < kCols) f_[row][col] = Cell{ch, attr};
  }
  // Text in code page 437, cut at `limit` (exclusive column).
  int text(int row, int col, std::string_view s, uint8_t attr, int limit = kCols - 1) {
    for (unsigned char c : s) {
      if (col >= limit) break;
      put(row, col++, c, attr);
    }
    return col;
  }
  void run(int row, int col, int n, uint8_t ch, uint8_t attr) {
    for (int i = 0; i < n; ++i) put(row, col + i, ch, attr);
  }

 private:
  Frame& f_;
};

std::string number(int value, int width) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%0*d", width, value < 0 ? 0 : value);
  return buf;
}

// libopenmpt gives names in UTF-8; the screen holds code page 437, where
// control codes would show as pictures.
std::string shown(const std::string& utf8) {
  std::string s = cp437::from_utf8(utf8);
  for (char& c : s)
    if (static_cast<unsigned char>(c) < 0x20) c = ' ';
  return s;
}

// Channel levels on a decibel scale, kLevelRangeDb below full scale at the
// left end of the bar: a quiet channel still moves.
constexpr double kLevelRangeDb = 36;
double level_fraction(double level) {
  if (!(level > 0)) return 0;
  return 1 + 20 * std::log10(level) / kLevelRangeDb;
}

void draw_frame(Painter& p) {
  for (int r = 0; r < kRows; ++r) p.run(r, 0, kCols, ' ', kValue);
  p.put(0, 0, kTopLeft, kFrame);
  p.run(0, 1, kCols - 2, kDoubleH, kFrame);
  p.put(0, kCols - 1, kTopRight, kFrame);
  p.text(0, 33, " dmp \xFA module player ", kTitle, kCols);
  for (int r = 1; r < kRows - 1; ++r) {
    p.put(r, 0, kDoubleV, kFrame);
    p.put(r, kCols - 1, kDoubleV, kFrame);
  }
  for (int r : {5, 22}) {
    p.put(r, 0, kTeeLeft, kFrame);
    p.run(r, 1, kCols - 2, kSingleH, kFrame);
    p.put(r, kCols - 1, kTeeRight, kFrame);
  }
  p.put(5, kPanelDivider, kTeeDown, kFrame);
  p.put(22, kPanelDivider, kTeeUp, kFrame);
  for (int r = kFirstPanelRow; r < kFirstPanelRow + kPanelRows; ++r) p.put(r, kPanelDivider, kSingleV, kFrame);
  p.put(kRows - 1, 0, kBottomLeft, kFrame);
  p.run(kRows - 1, 1, kCols - 2, kDoubleH, kFrame);
  p.put(kRows - 1, kCols - 1, kBottomRight, kFrame);
}

uint8_t level_attr(int cell, int width) {
  if (cell * 100 >= width * 85) return kHigh;
  if (cell * 100 >= width * 60) return kMid;
  return kLow;
}

void draw_bar(Painter& p, int row, int col, int width, double fraction, bool coloured) {
  const int filled = bar_cells(fraction, width);
  for (int i = 0; i < width; ++i) {
    if (i < filled) p.put(row, col + i, kBlock, coloured ? level_attr(i, width) : kFrame);
    else p.put(row, col + i, kShade, kDim);
  }
}

void draw_channels(Painter& p, const audio::ModuleInfo& info, const audio::ModulePosition& pos) {
  p.text(5, 2, " Channels ", kLabel);
  const int shown_channels = std::min(info.channels, kMaxChannelsShown);
  const bool two_columns = shown_channels > kPanelRows;
  const int bar_width = two_columns ? 15 : 34;
  for (int c = 0; c < shown_channels; ++c) {
    const int row = kFirstPanelRow + c % kPanelRows;
    const int col = 1 + (c / kPanelRows) * 19;
    p.text(row, col, number(c + 1, 2), kLabel);
    const double level = c < static_cast<int>(pos.levels.size()) ? pos.levels[static_cast<std::size_t>(c)] : 0;
    draw_bar(p, row, col + 3, bar_width, level_fraction(level), true);
  }
}

void draw_names(Painter& p, const audio::ModuleInfo& info) {
  const bool instruments = !info.instrument_names.empty();
  const std::vector<std::string>& names = instruments ? info.instrument_names : info.sample_names;
  p.text(5, kPanelDivider + 2, instruments ? " Instruments " : " Samples ", kLabel);
  const int count = static_cast<int>(names.size());
  const int slots = 2 * kPanelRows;
  const bool two_columns = count > kPanelRows;
  for (int i = 0; i < std::min(count, slots); ++i) {
    const int row = kFirstPanelRow + i % kPanelRows;
    const int col = kPanelDivider + 1 + (i / kPanelRows) * 19;
    const int limit = two_columns ? col + 19 : kCols - 1;
    if (i == slots - 1 && count > slots) {
      p.text(row, col, "+" + std::to_string(count - slots + 1) + " more", kDim, limit);
      break;
    }
    p.text(row, col, number(i + 1, 2), kLabel, limit);
    p.text(row, col + 3, shown(names[static_cast<std::size_t>(i)]), kValue, limit - (two_columns ? 1 : 0));
  }
}

}  // namespace

std::string clock_text(double seconds) {
  if (!(seconds > 0)) seconds = 0;
  const long whole = static_cast<long>(seconds);
  char buf[24];
  std::snprintf(buf, sizeof buf, "%02ld:%02ld", whole / 60, whole % 60);
  return buf;
}

int bar_cells(double fraction, int width) {
  if (!(fraction > 0)) return 0;
  if (fraction >= 1) return width;
  return static_cast<int>(std::lround(fraction * width));
}

void draw_player(const audio::ModuleInfo& info, const audio::ModulePosition& pos,
                 const ViewState& state, Frame& frame) {
  Painter p(frame);
  draw_frame(p);

  int col = p.text(1, 2, "Title    ", kLabel);
  p.text(1, col, shown(info.title.empty() ? state.file_name : info.title), kTitle);

  col = p.text(2, 2, "Format   ", kLabel);
  p.text(2, col, shown(info.format), kValue, 54);
  col = p.text(2, 56, "Channels ", kLabel);
  std::string channels = std::to_string(info.channels);
  if (info.channels > kMaxChannelsShown) channels += " (32 shown)";
  p.text(2, col, channels, kValue);

  col = p.text(3, 2, "Order    ", kLabel);
  col = p.text(3, col, number(pos.order, 3) + "/" + number(info.orders, 3), kValue);
  col = p.text(3, col + 3, "Pattern ", kLabel);
  col = p.text(3, col, number(pos.pattern, 3), kValue);
  col = p.text(3, col + 3, "Row ", kLabel);
  col = p.text(3, col, number(pos.row, 2) + "/" + number(pos.rows, 2), kValue);
  col = p.text(3, 58, "Speed ", kLabel);
  col = p.text(3, col, std::to_string(pos.speed), kValue);
  col = p.text(3, col + 2, "Tempo ", kLabel);
  p.text(3, col, std::to_string(pos.tempo), kValue);

  const double total = info.duration;
  const double fraction = total > 0 ? pos.seconds / total : 0;
  col = p.text(4, 2, "Time     ", kLabel);
  col = p.text(4, col, clock_text(pos.seconds) + " / " + clock_text(total), kValue);
  p.put(4, col + 2, '[', kLabel);
  draw_bar(p, 4, col + 3, 40, fraction, false);
  p.put(4, col + 43, ']', kLabel);
  p.text(4, col + 45, std::to_string(std::min(100, static_cast<int>(fraction * 100))) + "%", kValue);

  draw_channels(p, info, pos);
  draw_names(p, info);
  if (!state.note.empty()) {
    constexpr std::size_t kRoom = kCols - 6;  // inside the frame, a blank each side
    std::string note = state.note.size() > kRoom ? state.note.substr(0, kRoom - 3) + "..." : state.note;
    p.text(22, 2, " " + note + " ", kHigh);
  }

  const char* words[] = {"Playing", "Paused ", "Ended  "};
  col = p.text(23, 2, words[static_cast<int>(state.state)],
               state.state == PlayState::Playing ? kTitle : kHigh);
  col = p.text(23, col + 3, "Volume ", kLabel);
  col = p.text(23, col, std::to_string(state.volume) + "%", kValue);
  col = p.text(23, col + 3, "Out ", kLabel);
  p.text(23, col, state.output, kValue);
  p.text(23, 37, "Esc end  Space pause  \x1B\x1A order  +- volume", kLabel);
}

}  // namespace dmp
