// The four views: level bars and names; the pattern around the row playing,
// as trackers show it; the song message; the sample and instrument names.
#include "player_panels.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "common/screen/cp437.h"

namespace dmp {
namespace {

using screen::kCols;

constexpr uint8_t kSingleV = 0xB3, kBlock = 0xDB, kShade = 0xB0, kLeftArrow = 0x11, kRightArrow = 0x10;
constexpr int kLastPanelRow = kFirstPanelRow + kPanelRows - 1;
constexpr int kPanelDivider = 39;

// Channel levels on a decibel scale, kLevelRangeDb below full scale at the
// left end of the bar: a quiet channel still moves.
constexpr double kLevelRangeDb = 36;
double level_fraction(double level) {
  if (!(level > 0)) return 0;
  return 1 + 20 * std::log10(level) / kLevelRangeDb;
}

uint8_t level_attr(int cell, int width) {
  if (cell * 100 >= width * 85) return kHigh;
  if (cell * 100 >= width * 60) return kMid;
  return kLow;
}

void draw_bar(Painter& p, int row, int col, int width, double fraction) {
  const int filled = bar_cells(fraction, width);
  for (int i = 0; i < width; ++i) {
    if (i < filled) p.put(row, col + i, kBlock, level_attr(i, width));
    else p.put(row, col + i, kShade, kDim);
  }
}

// Names numbered in up to two columns of a panel `width` wide from `left`;
// the last slot says how many more there are.
void draw_name_list(Painter& p, const std::vector<std::string>& names, int first, int top, int rows,
                    int left, int width, bool two_columns) {
  const int count = static_cast<int>(names.size());
  const int columns = two_columns ? 2 : 1;
  const int slots = rows * columns;
  const int column_width = width / columns;
  const int digits = count >= 100 ? 3 : 2;
  for (int i = 0; i < slots && first + i < count; ++i) {
    const int row = top + i % rows;
    const int col = left + (i / rows) * column_width;
    const int limit = col + column_width - 1;
    if (i == slots - 1 && first + slots < count) {
      p.text(row, col, "+" + std::to_string(count - (first + slots) + 1) + " more", kDim, limit);
      break;
    }
    p.text(row, col, number(first + i + 1, digits), kLabel, limit);
    p.text(row, col + digits + 1, screen_text(names[static_cast<std::size_t>(first + i)]), kValue, limit);
  }
}

uint8_t kind_attr(char kind) {
  switch (kind) {
    case 'n': return 0x0F;
    case 'i': return 0x0B;
    case 'u': case 'v': return 0x0A;
    case 'e': case 'f': return 0x0E;
    default: return 0x08;
  }
}

}  // namespace

std::string screen_text(const std::string& utf8) {
  std::string s = cp437::from_utf8(utf8);
  for (char& c : s)
    if (static_cast<unsigned char>(c) < 0x20) c = ' ';
  return s;
}

std::string number(int value, int width) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%0*d", width, value < 0 ? 0 : value);
  return buf;
}

void draw_channels_panel(Painter& p, const audio::ModuleInfo& info, const audio::ModulePosition& pos,
                         const ViewState& state) {
  // Up to 30 channels beside the names, in one column or two; more take
  // the whole panel, in as many columns of 15 as they need.
  const int channels = std::max(0, info.channels);
  const bool beside_names = channels <= kChannelsBesideNames;
  const int columns = std::max(1, (channels + kPanelRows - 1) / kPanelRows);
  const int column_width = beside_names ? (columns > 1 ? 19 : 38) : (kCols - 2) / columns;
  const int bar_width = std::max(1, column_width - 4);
  for (int c = 0; c < channels; ++c) {
    const int row = kFirstPanelRow + c % kPanelRows;
    const int col = 1 + (c / kPanelRows) * column_width;
    const bool muted = channel_muted(state, c);
    const bool selected = c == state.selected_channel;
    const uint8_t label = selected ? kSelected : muted ? kDim : kLabel;
    p.text(row, col, number(c + 1, 2), label);
    const double level = c < static_cast<int>(pos.levels.size()) ? pos.levels[static_cast<std::size_t>(c)] : 0;
    draw_bar(p, row, col + 3, bar_width, muted ? 0 : level_fraction(level));
  }
  if (!beside_names) return;
  for (int r = kFirstPanelRow; r <= kLastPanelRow; ++r) p.put(r, kPanelDivider, kSingleV, kFrameAttr);
  const bool instruments = !info.instrument_names.empty();
  const std::vector<std::string>& names = instruments ? info.instrument_names : info.sample_names;
  draw_name_list(p, names, 0, kFirstPanelRow, kPanelRows, kPanelDivider + 1, kCols - 2 - kPanelDivider,
                 names.size() > static_cast<std::size_t>(kPanelRows));
}

void draw_pattern_panel(Painter& p, const audio::ModuleInfo& info, const audio::ModulePosition& pos,
                        const ViewState& state) {
  // Heading: the channel numbers, arrows where more channels lie aside.
  const int top = kFirstPanelRow;
  p.text(top, 2, "Row", kLabel);
  const int channels = std::min(kPatternChannels, std::max(0, info.channels - state.first_channel));
  for (int c = 0; c < channels; ++c) {
    const int col = 6 + c * (kPatternCellWidth + 1);
    p.put(top, col - 1, kSingleV, kFrameAttr);
    const int channel = state.first_channel + c;
    p.text(top, col + 2, "Channel " + std::to_string(channel + 1),
           channel == state.selected_channel ? kSelected : channel_muted(state, channel) ? kDim : kLabel);
  }
  if (state.first_channel > 0) p.put(top, 1, kLeftArrow, kTitle);
  if (state.first_channel + channels < info.channels) p.put(top, kCols - 2, kRightArrow, kTitle);

  const int first_row = pattern_first_row(pos);
  for (int r = 0; r < kPatternRows; ++r) {
    const int screen_row = top + 1 + r;
    const int row = first_row + r;
    const bool current = row == pos.row;
    const uint8_t background = current ? kCurrentRowBackground : 0x10;
    if (current) p.run(screen_row, 1, kCols - 2, ' ', background | 0x0F);
    if (row < 0 || row >= pos.rows) continue;
    p.text(screen_row, 2, number(row, 3), background | (current ? 0x0F : 0x07));
    for (int c = 0; c < channels; ++c) {
      const int col = 6 + c * (kPatternCellWidth + 1);
      p.put(screen_row, col - 1, kSingleV, background | 0x0B);
      const std::size_t at = static_cast<std::size_t>(r * kPatternChannels + c);
      if (at >= state.pattern.size()) continue;
      const audio::PatternCell& cell = state.pattern[at];
      const bool muted = channel_muted(state, state.first_channel + c);
      for (std::size_t i = 0; i < cell.text.size() && i < std::size_t(kPatternCellWidth); ++i) {
        const char kind = i < cell.kinds.size() ? cell.kinds[i] : ' ';
        p.put(screen_row, col + static_cast<int>(i), static_cast<uint8_t>(cell.text[i]),
              background | (muted ? kMutedCell : kind_attr(kind)));
      }
    }
  }
}

void draw_message_panel(Painter& p, const audio::ModuleInfo& info, const ViewState& state) {
  const std::vector<std::string> lines = message_lines(info.message);
  if (lines.empty()) {
    const std::string none = "This module has no song message.";
    p.text(kFirstPanelRow + kPanelRows / 2, (kCols - static_cast<int>(none.size())) / 2, none, kDim);
    return;
  }
  const int first = std::clamp(state.scroll, 0, scroll_limit(info, View::Message));
  for (int r = 0; r < kPanelRows && first + r < static_cast<int>(lines.size()); ++r)
    p.text(kFirstPanelRow + r, 2, lines[static_cast<std::size_t>(first + r)], kValue, kCols - 2);
  if (static_cast<int>(lines.size()) > kPanelRows) {
    const std::string where = " lines " + std::to_string(first + 1) + "-" +
                              std::to_string(std::min<int>(first + kPanelRows, static_cast<int>(lines.size()))) +
                              " of " + std::to_string(lines.size()) + " ";
    p.text(kLastPanelRow + 1, kCols - 3 - static_cast<int>(where.size()), where, kLabel);
  }
}

void draw_names_panel(Painter& p, const audio::ModuleInfo& info, const ViewState& state) {
  const int first = std::clamp(state.scroll, 0, scroll_limit(info, View::Names));
  const int list_rows = kPanelRows - 1;
  for (int r = kFirstPanelRow; r <= kLastPanelRow; ++r) p.put(r, kPanelDivider, kSingleV, kFrameAttr);
  p.text(kFirstPanelRow, 2, "Samples (" + std::to_string(info.sample_names.size()) + ")", kLabel);
  p.text(kFirstPanelRow, kPanelDivider + 2, "Instruments (" + std::to_string(info.instrument_names.size()) + ")", kLabel);
  const auto first_of = [&](const std::vector<std::string>& names) {
    return std::clamp(first, 0, std::max(0, static_cast<int>(names.size()) - list_rows));
  };
  draw_name_list(p, info.sample_names, first_of(info.sample_names), kFirstPanelRow + 1, list_rows, 2,
                 kPanelDivider - 2, false);
  if (info.instrument_names.empty())
    p.text(kFirstPanelRow + 1, kPanelDivider + 2, "none: the samples play alone", kDim);
  draw_name_list(p, info.instrument_names, first_of(info.instrument_names), kFirstPanelRow + 1, list_rows,
                 kPanelDivider + 2, kCols - 3 - kPanelDivider, false);
}

int pattern_first_row(const audio::ModulePosition& position) { return position.row - kPatternRowsAbove; }

int scroll_limit(const audio::ModuleInfo& info, View view) {
  switch (view) {
    case View::Message:
      return std::max(0, static_cast<int>(message_lines(info.message).size()) - kPanelRows);
    case View::Names:
      return std::max(0, static_cast<int>(std::max(info.sample_names.size(), info.instrument_names.size())) -
                             (kPanelRows - 1));
    default: return 0;
  }
}

int first_channel_limit(const audio::ModuleInfo& info) { return std::max(0, info.channels - kPatternChannels); }

int first_channel_showing(int first_channel, int selected) {
  if (selected < first_channel) return selected;
  if (selected >= first_channel + kPatternChannels) return selected - kPatternChannels + 1;
  return first_channel;
}

bool channel_muted(const ViewState& state, int channel) {
  return channel >= 0 && channel < static_cast<int>(state.muted.size()) &&
         state.muted[static_cast<std::size_t>(channel)];
}

std::vector<std::string> message_lines(const std::string& utf8_message) {
  std::vector<std::string> lines;
  std::string text = utf8_message;
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' ')) text.pop_back();
  if (text.empty()) return lines;
  std::size_t start = 0;
  while (start <= text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    lines.push_back(screen_text(text.substr(start, end - start)));
    start = end + 1;
  }
  return lines;
}

}  // namespace dmp
