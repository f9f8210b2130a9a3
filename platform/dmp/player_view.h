// The player's screen as a picture of 80x25 cells, made from what the
// player knows (module, position, state); the app hands it to the console,
// which writes only the cells that changed. Nothing here touches the
// console, so the layout is tested as data.
//
//  row 0      frame with the program's name
//  rows 1-4   title; format and channels; order, pattern, row, speed and
//             tempo; elapsed and total time with a progress bar
//  rows 6-21  a level bar per channel (up to 32: one column up to 16
//             channels, two beyond) and the instrument or sample names
//  row 22     a note of the sound layer, if any ("No sound device ...")
//  row 23     state, volume, output and the keys
#pragma once
#include <string>

#include "module_engine.h"
#include "screen.h"

namespace dmp {

using Frame = screen::Cell[screen::kRows][screen::kCols];

enum class PlayState { Playing, Paused, Ended };

struct ViewState {
  std::string file_name;      // shown when the module has no title
  PlayState state = PlayState::Playing;
  int volume = 100;
  std::string output;         // "sdl", "none", "wav"
  std::string note;           // a note of the sound layer, shown on row 22
};

constexpr int kMaxChannelsShown = 32;
constexpr int kFirstPanelRow = 6;
constexpr int kPanelRows = 16;

// Draws the whole screen into `frame`.
void draw_player(const audio::ModuleInfo& info, const audio::ModulePosition& position,
                 const ViewState& state, Frame& frame);

// "01:23" for a time in seconds (hours as minutes past 99 are kept: "125:07").
std::string clock_text(double seconds);
// Cells of a bar `width` long filled to `fraction` (0..1).
int bar_cells(double fraction, int width);

}  // namespace dmp
