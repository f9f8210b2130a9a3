// Layout of the player's screen: white and yellow on blue in a double
// frame; the view of the moment in the middle (player_panels.cpp).
#include "player_view.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "player_panels.h"

namespace dmp {
namespace {

using screen::kCols;
using screen::kRows;

// Code page 437 frame pieces.
constexpr uint8_t kDoubleH = 0xCD, kDoubleV = 0xBA, kTopLeft = 0xC9, kTopRight = 0xBB,
                  kBottomLeft = 0xC8, kBottomRight = 0xBC, kTeeLeft = 0xC7, kTeeRight = 0xB6,
                  kSingleH = 0xC4, kTeeUp = 0xC1, kBlock = 0xDB, kShade = 0xB0;

constexpr int kViewsRow = kFirstPanelRow - 1;
constexpr int kNoteRow = kFirstPanelRow + kPanelRows;
constexpr int kStateRow = kNoteRow + 1;
constexpr int kKeysRow = kStateRow + 1;

constexpr const char* kViewNames[kViews] = {"Channels", "Pattern", "Message", "Names"};

void draw_frame(Painter& p, View view, bool divided) {
  for (int r = 0; r < kRows; ++r) p.run(r, 0, kCols, ' ', kValue);
  p.put(0, 0, kTopLeft, kFrameAttr);
  p.run(0, 1, kCols - 2, kDoubleH, kFrameAttr);
  p.put(0, kCols - 1, kTopRight, kFrameAttr);
  p.text(0, 33, " dmp \xFA module player ", kTitle, kCols);
  for (int r = 1; r < kRows - 1; ++r) {
    p.put(r, 0, kDoubleV, kFrameAttr);
    p.put(r, kCols - 1, kDoubleV, kFrameAttr);
  }
  for (int r : {kViewsRow, kNoteRow}) {
    p.put(r, 0, kTeeLeft, kFrameAttr);
    p.run(r, 1, kCols - 2, kSingleH, kFrameAttr);
    p.put(r, kCols - 1, kTeeRight, kFrameAttr);
  }
  if ((view == View::Channels && divided) || view == View::Names) p.put(kNoteRow, 39, kTeeUp, kFrameAttr);
  p.put(kRows - 1, 0, kBottomLeft, kFrameAttr);
  p.run(kRows - 1, 1, kCols - 2, kDoubleH, kFrameAttr);
  p.put(kRows - 1, kCols - 1, kBottomRight, kFrameAttr);
}

// " F1 Channels  F2 Pattern  F3 Message  F4 Names ", the view shown bright.
void draw_view_names(Painter& p, View view) {
  int col = 2;
  for (int v = 0; v < kViews; ++v) {
    const bool shown = static_cast<int>(view) == v;
    col = p.text(kViewsRow, col, " F" + std::to_string(v + 1) + " ", shown ? kTitle : kLabel);
    col = p.text(kViewsRow, col, kViewNames[v], shown ? kTitle : kLabel);
    col = p.text(kViewsRow, col, " ", kLabel) + 1;
  }
}

void draw_progress(Painter& p, int row, int col, int width, double fraction) {
  const int filled = bar_cells(fraction, width);
  for (int i = 0; i < width; ++i) {
    if (i < filled) p.put(row, col + i, kBlock, kFrameAttr);
    else p.put(row, col + i, kShade, kDim);
  }
}

void draw_header(Painter& p, const audio::ModuleInfo& info, const audio::ModulePosition& pos,
                 const ViewState& state) {
  int col = p.text(1, 2, "Title    ", kLabel);
  p.text(1, col, screen_text(info.title.empty() ? state.file_name : info.title), kTitle, 58);
  if (info.subsongs > 1)
    p.text(1, 60, "Subsong " + std::to_string(pos.subsong + 1) + " of " + std::to_string(info.subsongs), kValue);

  col = p.text(2, 2, "Format   ", kLabel);
  p.text(2, col, screen_text(info.format), kValue, 54);
  col = p.text(2, 56, "Channels ", kLabel);
  p.text(2, col, std::to_string(info.channels), kValue);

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

  const double total = pos.duration > 0 ? pos.duration : info.duration;
  const double fraction = total > 0 ? pos.seconds / total : 0;
  col = p.text(4, 2, "Time     ", kLabel);
  col = p.text(4, col, clock_text(pos.seconds) + " / " + clock_text(total), kValue);
  p.put(4, col + 2, '[', kLabel);
  draw_progress(p, 4, col + 3, 40, fraction);
  p.put(4, col + 43, ']', kLabel);
  p.text(4, col + 45, std::to_string(std::min(100, static_cast<int>(fraction * 100))) + "%", kValue);
}

// Text padded or cut to a field's width.
std::string field(std::string text, std::size_t width) {
  text.resize(width, ' ');
  return text;
}

// One setting in its column: a label, then its value in a field wide
// enough for every value it takes.
void draw_setting(Painter& p, int col, const char* label, const std::string& value, std::size_t width) {
  col = p.text(kStateRow, col, label, kLabel);
  p.text(kStateRow, col + 1, field(value, width), kValue);
}

void draw_state(Painter& p, const ViewState& state) {
  // Fixed columns: "Playing Vol 100% Out none Loop repeat Filter 8 Stereo 100% Ramp -1 Amiga off".
  const char* words[] = {"Playing", "Paused", "Ended"};
  p.text(kStateRow, 2, field(words[static_cast<int>(state.state)], 7),
         state.state == PlayState::Playing ? kTitle : kHigh);
  draw_setting(p, 10, "Vol", std::to_string(state.volume) + "%", 4);
  draw_setting(p, 19, "Out", output_label(state.output), 4);
  draw_setting(p, 28, "Loop", audio::loop_mode_name(state.loop), 6);
  const audio::RenderSettings& s = state.settings;
  draw_setting(p, 40, "Filter", std::to_string(s.filter_taps), 1);
  draw_setting(p, 49, "Stereo", std::to_string(s.stereo_percent) + "%", 4);
  draw_setting(p, 61, "Ramp", std::to_string(s.ramping), 2);
  draw_setting(p, 69, "Amiga", s.amiga ? "on" : "off", 3);
  p.text(kKeysRow, 2,
         "Esc Spc \x1B\x1A order PgUp/Dn song \x18\x19 chan q mute s solo 1-0 L loop Tab F1-4 FERA",
         kLabel);
}

}  // namespace

std::string output_label(const std::string& name) {
  if (name == "stream") return "web";
  return name.substr(0, 4);
}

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
  draw_frame(p, state.view, info.channels <= kChannelsBesideNames);
  draw_view_names(p, state.view);
  draw_header(p, info, pos, state);
  switch (state.view) {
    case View::Channels: draw_channels_panel(p, info, pos, state); break;
    case View::Pattern: draw_pattern_panel(p, info, pos, state); break;
    case View::Message: draw_message_panel(p, info, state); break;
    case View::Names: draw_names_panel(p, info, state); break;
  }
  if (!state.note.empty()) {
    constexpr std::size_t kRoom = kCols - 6;  // inside the frame, a blank each side
    std::string note = state.note.size() > kRoom ? state.note.substr(0, kRoom - 3) + "..." : state.note;
    p.text(kNoteRow, 2, " " + note + " ", kHigh);
  }
  draw_state(p, state);
}

}  // namespace dmp
