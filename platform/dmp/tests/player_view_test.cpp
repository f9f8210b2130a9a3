// The player's screen as data: what each row says, the channel and name
// panels for small and large modules, and the key table.
#include <gtest/gtest.h>

#include <cstring>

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
  dmp::ViewState state{"ode2ptk.mod", dmp::PlayState::Paused, 85, "wav", ""};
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
      {6, 40, "01 sample 1"},
      {21, 40, "16 sample 16"},
      {6, 59, "17 sample 17"},
      {20, 59, "31 sample 31"},
      {23, 2, "Paused    Volume 85%   Out wav"},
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
}

TEST(PlayerView, ManyChannelsAndNames) {
  struct Case {
    int channels, names;
    int last_channel_row, last_channel_col;  // where the last shown number stands
    const char* channels_text;
    const char* last_name_slot;              // text at (21, 59)
  } cases[] = {
      {16, 16, 21, 1, "Channels 16", ""},
      {17, 40, 6, 20, "Channels 17", "+9 more"},
      {32, 32, 21, 20, "Channels 32", "32 sample 32"},
      {64, 33, 21, 20, "Channels 64 (32 shown)", "+2 more"},
  };
  for (const Case& c : cases) {
    static Frame f;
    audio::ModulePosition pos;
    pos.levels.assign(static_cast<std::size_t>(c.channels), 0.5f);
    dmp::draw_player(module_info(c.channels, c.names), pos, {}, f);
    EXPECT_EQ(row_text(f, c.last_channel_row, c.last_channel_col, 2),
              std::to_string(c.channels > 32 ? 32 : c.channels)) << c.channels;
    EXPECT_EQ(row_text(f, 2, 56, int(std::strlen(c.channels_text))), c.channels_text);
    EXPECT_EQ(row_text(f, 21, 59, int(std::strlen(c.last_name_slot))), c.last_name_slot) << c.names;
    // Two columns of bars never run into the names panel.
    EXPECT_EQ(f[6][39].ch, 0xB3);
  }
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
      {27, Action::End},          {' ', Action::TogglePause},   {0x100 | 75, Action::PreviousOrder},
      {0x100 | 77, Action::NextOrder}, {'+', Action::VolumeUp}, {'-', Action::VolumeDown},
      {'q', Action::None},        {13, Action::None},           {0x100 | 72, Action::None},
      {-1, Action::None},
  };
  for (const Case& c : cases) EXPECT_EQ(dmp::action_for_key(c.key), c.action) << c.key;
}

}  // namespace
