// The player's screen as data: what each row says, the channel and name
// panels for small and large modules, and the key table.
#include <gtest/gtest.h>

#include <cstring>

#include "common/dos/dos_keys.h"
#include "player_keys.h"
#include "player_view.h"

namespace {

using dmp::Frame;

std::string row_text(const Frame& f, int row, int col, int length) {
  std::string s;
  for (int c = col; c < col + length; ++c) s += static_cast<char>(f[row][c].ch);
  return s;
}

int filled_cells(const Frame& f, int row, int col, int width) {
  int n = 0;
  for (int c = col; c < col + width; ++c) n += f[row][c].ch == 0xDB;
  return n;
}

audio::ModuleInfo module_info(int channels, int names) {
  audio::ModuleInfo info;
  info.title = "Ode to Protracker";
  info.format = "ProTracker MOD (M.K.)";
  info.channels = channels;
  info.orders = 18;
  info.duration = 85.47;
  for (int i = 0; i < names; ++i) info.sample_names.push_back("sample " + std::to_string(i + 1));
  return info;
}

TEST(PlayerView, RowsSayWhatPlays) {
  audio::ModulePosition pos;
  pos.order = 3;
  pos.pattern = 12;
  pos.row = 31;
  pos.rows = 64;
  pos.speed = 6;
  pos.tempo = 125;
  pos.seconds = 42.7;
  pos.levels = {1.0f, 0.0f, 0.1f, 0.5f};
  dmp::ViewState state;
  state.file_name = "ode2ptk.mod";
  state.state = dmp::PlayState::Paused;
  state.volume = 85;
  state.output = "wav";
  static Frame f;
  dmp::draw_player(module_info(4, 31), pos, state, f);
  struct Expect {
    int row, col;
    const char* text;
  } rows[] = {
      {0, 33, " dmp \xFA module player "},
      {1, 2, "Title    Ode to Protracker"},
      {2, 2, "Format   ProTracker MOD (M.K.)"},
      {2, 56, "Channels 4"},
      {3, 2, "Order    003/018   Pattern 012   Row 31/64"},
      {3, 58, "Speed 6  Tempo 125"},
      {4, 2, "Time     00:42 / 01:25  ["},
      {4, 69, "49%"},
      {6, 1, "01 "},
      {9, 1, "04 "},
      {5, 2, " F1 Channels \xC4 F2 Pattern \xC4 F3 Message \xC4 F4 Names "},
      {6, 40, "01 sample 1"},
      {20, 40, "15 sample 15"},
      {6, 59, "16 sample 16"},
      {19, 59, "29 sample 29"},
      {20, 59, "+2 more"},
      {22, 2, "Paused  Vol 85%  Out wav  Loop all    Filter 8 Stereo 100% Ramp -1 Amiga off"},
      {23, 2, "Esc Spc \x1B\x1A order PgUp/Dn song \x18\x19 chan q mute s solo 1-0 L loop Tab F1-4 FERA"},
  };
  for (const Expect& e : rows) EXPECT_EQ(row_text(f, e.row, e.col, int(std::strlen(e.text))), e.text) << e.row;
  // One column of 34-cell bars: full, empty, -20 dB, -6 dB; no fifth channel.
  EXPECT_EQ(filled_cells(f, 6, 4, 34), 34);
  EXPECT_EQ(filled_cells(f, 7, 4, 34), 0);
  EXPECT_EQ(filled_cells(f, 8, 4, 34), 15);
  EXPECT_EQ(filled_cells(f, 9, 4, 34), 28);
  EXPECT_EQ(row_text(f, 10, 1, 3), "   ");
  // The progress bar: 42.7 of 85.47 seconds is half of 40 cells.
  EXPECT_EQ(filled_cells(f, 4, 27, 40), 20);
  // Frame corners and the attribute of the title.
  EXPECT_EQ(f[0][0].ch, 0xC9);
  EXPECT_EQ(f[24][79].ch, 0xBC);
  EXPECT_EQ(f[1][11].attr, 0x1E);
  // The view shown is bright in the row of views; one subsong says nothing.
  EXPECT_EQ(f[5][6].attr, 0x1E);
  EXPECT_EQ(f[5][18].attr, 0x17);
  EXPECT_EQ(row_text(f, 1, 60, 7), "       ");
}

TEST(PlayerView, ManyChannelsAndNames) {
  struct Case {
    int channels, names;
    int last_channel_row, last_channel_col;  // where the last channel's number stands
    const char* last_name_slot;              // text at (20, 59); null: no names beside
  } cases[] = {
      {15, 15, 20, 1, ""},
      {16, 40, 6, 20, "+11 more"},
      {30, 30, 20, 20, "30 sample 30"},
      {32, 31, 7, 53, nullptr},   // three columns 26 wide across the panel
      {64, 31, 9, 61, nullptr},   // five of 15
      {127, 3, 12, 65, nullptr},  // nine of 8
  };
  for (const Case& c : cases) {
    static Frame f;
    audio::ModulePosition pos;
    pos.levels.assign(static_cast<std::size_t>(c.channels), 0.5f);
    dmp::draw_player(module_info(c.channels, c.names), pos, {}, f);
    const std::string last = (c.channels < 10 ? "0" : "") + std::to_string(c.channels);
    EXPECT_EQ(row_text(f, c.last_channel_row, c.last_channel_col, int(last.size())), last) << c.channels;
    const std::string channels_text = "Channels " + std::to_string(c.channels);
    EXPECT_EQ(row_text(f, 2, 56, int(channels_text.size()) + 1), channels_text + " ");
    if (c.last_name_slot) {
      EXPECT_EQ(row_text(f, 20, 59, int(std::strlen(c.last_name_slot))), c.last_name_slot) << c.names;
      // Two columns of bars never run into the names panel.
      EXPECT_EQ(f[6][39].ch, 0xB3);
    } else {
      EXPECT_NE(f[6][39].ch, 0xB3) << c.channels;
      EXPECT_EQ(f[21][39].ch, 0xC4) << c.channels;  // no tee under a divider that is not there
    }
  }
}

TEST(PlayerView, PatternViewCentresTheRowPlaying) {
  audio::ModuleInfo info = module_info(8, 4);
  audio::ModulePosition pos;
  pos.pattern = 2;
  pos.row = 3;
  pos.rows = 64;
  dmp::ViewState state;
  state.view = dmp::View::Pattern;
  state.first_channel = 2;
  // The cells the app asks for: rows -3..10 of channels 3 to 7.
  EXPECT_EQ(dmp::pattern_first_row(pos), -3);
  for (int r = 0; r < dmp::kPatternRows; ++r)
    for (int c = 0; c < dmp::kPatternChannels; ++c) {
      const int row = dmp::pattern_first_row(pos) + r;
      if (row < 0) state.pattern.push_back({});
      else state.pattern.push_back({"C-" + std::to_string(c) + " " + dmp::clock_text(row).substr(3) + "v40 A06",
                                    "nnn iiuvv eff"});
    }
  static Frame f;
  dmp::draw_player(info, pos, state, f);
  struct Expect {
    int row, col;
    const char* text;
  } rows[] = {
      {5, 2, " F1 Channels \xC4 F2 Pattern "},
      {6, 2, "Row\xB3  Channel 3  \xB3  Channel 4"},
      {6, 64, "Channel 7"},
      {7, 2, "   "},       // before the pattern's first row
      {10, 2, "000\xB3" "C-0 00v40 A06\xB3" "C-1 00v40 A06"},
      {13, 2, "003\xB3" "C-0 03v40 A06"},  // the row playing, in the middle
      {20, 2, "010\xB3"},
  };
  for (const Expect& e : rows) EXPECT_EQ(row_text(f, e.row, e.col, int(std::strlen(e.text))), e.text) << e.row;
  EXPECT_EQ(f[13][2].attr & 0xF0, 0x30);  // the row playing stands out
  EXPECT_EQ(f[12][2].attr & 0xF0, 0x10);
  EXPECT_EQ(f[13][6].attr, 0x3F);   // note bright white, instrument cyan, effect yellow
  EXPECT_EQ(f[13][10].attr, 0x3B);
  EXPECT_EQ(f[13][16].attr, 0x3E);
  EXPECT_EQ(f[6][1].ch, 0x11);   // channels 1 and 2 lie left
  EXPECT_EQ(f[6][78].ch, 0x10);  // channel 8 right
  EXPECT_EQ(dmp::first_channel_limit(info), 3);
}

TEST(PlayerView, MessageAndNamesViewsScroll) {
  audio::ModuleInfo info = module_info(4, 20);
  info.instrument_names = {"piano", "strings"};
  for (int i = 1; i <= 20; ++i) info.message += "line " + std::to_string(i) + "\tend\n";
  audio::ModulePosition pos;
  struct Case {
    dmp::View view;
    int scroll;
    int row, col;
    const char* text;
  } cases[] = {
      {dmp::View::Message, 0, 6, 2, "line 1 end"},
      {dmp::View::Message, 0, 20, 2, "line 15 end"},
      {dmp::View::Message, 0, 21, 59, " lines 1-15 of 20 "},
      {dmp::View::Message, 9, 6, 2, "line 6 end"},    // scrolled no further than the end
      {dmp::View::Message, 9, 20, 2, "line 20 end"},
      {dmp::View::Names, 0, 6, 2, "Samples (20)"},
      {dmp::View::Names, 0, 6, 41, "Instruments (2)"},
      {dmp::View::Names, 0, 7, 2, "01 sample 1"},
      {dmp::View::Names, 0, 7, 41, "01 piano"},
      {dmp::View::Names, 0, 20, 2, "+7 more"},
      {dmp::View::Names, 6, 7, 2, "07 sample 7"},
      {dmp::View::Names, 6, 20, 2, "20 sample 20"},
      {dmp::View::Names, 6, 8, 41, "02 strings"},  // the short list stays put
  };
  for (const Case& c : cases) {
    static Frame f;
    dmp::ViewState state;
    state.view = c.view;
    state.scroll = c.scroll;
    dmp::draw_player(info, pos, state, f);
    EXPECT_EQ(row_text(f, c.row, c.col, int(std::strlen(c.text))), c.text) << c.row << " " << c.scroll;
  }
  EXPECT_EQ(dmp::scroll_limit(info, dmp::View::Message), 5);
  EXPECT_EQ(dmp::scroll_limit(info, dmp::View::Names), 6);
  EXPECT_EQ(dmp::scroll_limit(info, dmp::View::Pattern), 0);

  static Frame f;
  dmp::ViewState state;
  state.view = dmp::View::Message;
  info.message = "\n \n";
  dmp::draw_player(info, pos, state, f);
  EXPECT_EQ(row_text(f, 13, 24, 32), "This module has no song message.");
}

TEST(PlayerView, SubsongAndSettings) {
  audio::ModuleInfo info = module_info(4, 1);
  info.subsongs = 3;
  audio::ModulePosition pos;
  pos.subsong = 1;
  pos.seconds = 5;
  pos.duration = 10;  // of the subsong selected
  dmp::ViewState state;
  state.settings = {2, 200, 10, true};
  static Frame f;
  dmp::draw_player(info, pos, state, f);
  EXPECT_EQ(row_text(f, 1, 60, 14), "Subsong 2 of 3");
  EXPECT_EQ(row_text(f, 4, 11, 13), "00:05 / 00:10");
  EXPECT_EQ(row_text(f, 22, 40, 38), "Filter 2 Stereo 200% Ramp 10 Amiga on ");
}

// Every field of the status line stays in its column whatever the values.
TEST(PlayerView, StatusLineInFixedColumns) {
  struct Case {
    dmp::PlayState state;
    int volume;
    const char* output;
    audio::LoopMode loop;
    audio::RenderSettings settings;
    const char* line;
  } cases[] = {
      {dmp::PlayState::Playing, 100, "stream", audio::LoopMode::Repeat, {8, 100, -1, false},
       "Playing Vol 100% Out web  Loop repeat Filter 8 Stereo 100% Ramp -1 Amiga off"},
      {dmp::PlayState::Ended, 5, "none", audio::LoopMode::Once, {1, 0, 0, true},
       "Ended   Vol 5%   Out none Loop once   Filter 1 Stereo 0%   Ramp 0  Amiga on "},
      {dmp::PlayState::Paused, 55, "sdl", audio::LoopMode::All, {4, 25, 10, false},
       "Paused  Vol 55%  Out sdl  Loop all    Filter 4 Stereo 25%  Ramp 10 Amiga off"},
  };
  for (const Case& c : cases) {
    dmp::ViewState state;
    state.state = c.state;
    state.volume = c.volume;
    state.output = c.output;
    state.loop = c.loop;
    state.settings = c.settings;
    static Frame f;
    dmp::draw_player(module_info(4, 1), {}, state, f);
    EXPECT_EQ(row_text(f, 22, 2, int(std::strlen(c.line))), c.line);
  }
  EXPECT_EQ(dmp::output_label("stream"), "web");
  EXPECT_EQ(dmp::output_label("something"), "some");
}

// The selected channel stands out, muted ones are dark, in the channel
// and the pattern views; the pattern view keeps the selected channel in
// sight.
TEST(PlayerView, SelectedAndMutedChannels) {
  audio::ModuleInfo info = module_info(8, 2);
  audio::ModulePosition pos;
  pos.levels.assign(8, 1.0f);
  pos.rows = 64;
  pos.row = dmp::kPatternRowsAbove;  // the pattern view's first row is row 0
  dmp::ViewState state;
  state.selected_channel = 2;
  state.muted = {false, true, false, false, false, false, false, true};
  static Frame f;
  dmp::draw_player(info, pos, state, f);
  EXPECT_EQ(f[6][1].attr, 0x17);   // channel 1: as always
  EXPECT_EQ(f[7][1].attr, 0x18);   // 2: muted, dark
  EXPECT_EQ(f[8][1].attr, 0x30);   // 3: selected
  EXPECT_EQ(filled_cells(f, 7, 4, 34), 0);  // a muted channel shows no level
  EXPECT_EQ(filled_cells(f, 6, 4, 34), 34);

  state.view = dmp::View::Pattern;
  state.pattern.assign(std::size_t(dmp::kPatternRows * dmp::kPatternChannels), {"C-5 01v40 A06", "nnniivvveeeff"});
  dmp::draw_player(info, pos, state, f);
  const int first_cell_row = dmp::kFirstPanelRow + 1;
  EXPECT_EQ(f[first_cell_row][6].attr & 0x0F, 0x0F);            // channel 1's note
  EXPECT_EQ(f[first_cell_row][6 + 14].attr & 0x0F, 0x08);       // channel 2's, muted
  EXPECT_EQ(row_text(f, dmp::kFirstPanelRow, 6 + 28 + 2, 9), "Channel 3");
  EXPECT_EQ(f[dmp::kFirstPanelRow][6 + 28 + 2].attr, 0x30);
  EXPECT_EQ(dmp::first_channel_showing(0, 6), 2);
  EXPECT_EQ(dmp::first_channel_showing(3, 1), 1);
  EXPECT_EQ(dmp::first_channel_showing(2, 4), 2);
}

TEST(PlayerKeys, MuteAndSolo) {
  using V = std::vector<bool>;
  const V all(4, false);
  EXPECT_EQ(dmp::toggle_mute(all, 1), (V{false, true, false, false}));
  EXPECT_EQ(dmp::toggle_mute(dmp::toggle_mute(all, 1), 1), all);  // q again gives it back
  EXPECT_EQ(dmp::toggle_mute(all, 9), all);
  const V solo2 = {true, false, true, true};
  EXPECT_EQ(dmp::toggle_solo(all, 1), solo2);
  EXPECT_EQ(dmp::toggle_solo(solo2, 1), all);                          // s again: all back
  EXPECT_EQ(dmp::toggle_solo(solo2, 3), (V{true, true, true, false}));  // another channel alone
  EXPECT_EQ(dmp::toggle_solo(V{false, true, false, false}, 1), solo2);  // a muted one soloed
  EXPECT_EQ(dmp::toggle_solo(all, -1), all);
  EXPECT_EQ(dmp::digit_channel('1'), 0);
  EXPECT_EQ(dmp::digit_channel('9'), 8);
  EXPECT_EQ(dmp::digit_channel('0'), 9);
  EXPECT_EQ(dmp::digit_channel('a'), -1);
}

TEST(PlayerView, ClockAndBars) {
  EXPECT_EQ(dmp::clock_text(0), "00:00");
  EXPECT_EQ(dmp::clock_text(85.47), "01:25");
  EXPECT_EQ(dmp::clock_text(7507), "125:07");
  EXPECT_EQ(dmp::clock_text(-3), "00:00");
  EXPECT_EQ(dmp::bar_cells(0.5, 40), 20);
  EXPECT_EQ(dmp::bar_cells(1.7, 40), 40);
  EXPECT_EQ(dmp::bar_cells(-1, 40), 0);
}

TEST(PlayerKeys, Table) {
  using dmp::Action;
  struct Case {
    int key;
    Action action;
  } cases[] = {
      {key::Esc, Action::End},          {' ', Action::TogglePause},   {key::Left, Action::PreviousOrder},
      {key::Right, Action::NextOrder}, {'+', Action::VolumeUp}, {'-', Action::VolumeDown},
      {key::PgUp, Action::PreviousSubsong}, {key::PgDn, Action::NextSubsong},
      {key::Tab, Action::NextView},      {key::F2, Action::ShowPattern},   {key::F4, Action::ShowNames},
      {key::Up, Action::Up}, {key::Down, Action::Down},
      {',', Action::ChannelsLeft}, {'>', Action::ChannelsRight},
      {'f', Action::StepFilter},  {'E', Action::StepStereo},    {'r', Action::StepRamping},
      {'A', Action::ToggleAmiga}, {'q', Action::Mute},          {'S', Action::Solo},
      {'5', Action::SoloDigit},   {'0', Action::SoloDigit},     {'l', Action::StepLoop},
      {key::Enter, Action::None}, {-1, Action::None},
  };
  for (const Case& c : cases) EXPECT_EQ(dmp::action_for_key(c.key), c.action) << c.key;
}

}  // namespace
