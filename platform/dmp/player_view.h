// The player's screen as a picture of 80x25 cells, made from what the
// player knows (module, position, state); the app hands it to the console,
// which writes only the cells that changed. Nothing here touches the
// console, so the layout is tested as data.
//
//  row 0      frame with the program's name
//  rows 1-4   title and subsong; format and channels; order, pattern, row,
//             speed and tempo; elapsed and total time with a progress bar
//  row 5      the views, by number, the one shown bright
//  rows 6-20  the view: channels (a level bar per channel and the sample
//             or instrument names; past 30 channels the bars alone, in as
//             many columns as they need), pattern (rows scrolling with the play
//             position), message (the song message), names (samples and
//             instruments)
//  row 21     a note of the sound layer, if any ("No sound device ...")
//  row 22     state, volume, output, loop mode and the render settings,
//             each in a column of its own
//  row 23     the keys
#pragma once
#include <string>
#include <vector>

#include "module_engine.h"
#include "painter.h"
#include "render_settings.h"

namespace dmp {

enum class PlayState { Playing, Paused, Ended };
enum class View { Channels, Pattern, Message, Names };
constexpr int kViews = 4;

struct ViewState {
  std::string file_name;      // shown when the module has no title
  PlayState state = PlayState::Playing;
  int volume = 100;
  std::string output;         // the output's name: "sdl", "none", "wav", "stream"
  audio::LoopMode loop = audio::LoopMode::All;
  std::string note;           // a note of the sound layer, shown on row 21
  audio::RenderSettings settings;
  View view = View::Channels;
  int scroll = 0;             // first line of the message and names views
  int first_channel = 0;      // first channel of the pattern view
  int selected_channel = 0;   // for mute and solo, in the channel and pattern views
  std::vector<bool> muted;    // per channel (may be shorter: the rest sound)
  // The pattern view's cells: kPatternRows rows centred on the row playing,
  // kPatternChannels channels from first_channel (see pattern_request).
  std::vector<audio::PatternCell> pattern;
};

// Up to this many channels share the panel with the names.
constexpr int kChannelsBesideNames = 30;
constexpr int kFirstPanelRow = 6;
constexpr int kPanelRows = 15;
constexpr int kPatternRows = kPanelRows - 1;   // under the channel heading
constexpr int kPatternRowsAbove = 6;           // rows shown before the one playing
constexpr int kPatternChannels = 5;
constexpr int kPatternCellWidth = 13;          // "C-5 01v40 A06"

// The rows the pattern view wants: from position.row - kPatternRowsAbove.
int pattern_first_row(const audio::ModulePosition& position);
// The largest scroll of the message or names view, and the largest first
// channel of the pattern view.
int scroll_limit(const audio::ModuleInfo& info, View view);
int first_channel_limit(const audio::ModuleInfo& info);
// The pattern view's first channel once `selected` is to be in view.
int first_channel_showing(int first_channel, int selected);
// The output's name on the status line, at most four letters ("web" for
// the stream to a browser tab).
std::string output_label(const std::string& name);
// The message as the screen shows it: lines in code page 437 with no
// control codes.
std::vector<std::string> message_lines(const std::string& utf8_message);

// Draws the whole screen into `frame`.
void draw_player(const audio::ModuleInfo& info, const audio::ModulePosition& position,
                 const ViewState& state, Frame& frame);

// "01:23" for a time in seconds (hours as minutes past 99 are kept: "125:07").
std::string clock_text(double seconds);
// Cells of a bar `width` long filled to `fraction` (0..1).
int bar_cells(double fraction, int width);

}  // namespace dmp
