// The player's loop: keys with a short timeout, a new picture of the screen
// after each, only the changed cells written to the console.
#include "player_app.h"

#include <algorithm>
#include <cstdlib>

#include "common/console/console.h"
#include "common/dos/dos_keys.h"
#include "module_lookup.h"
#include "module_player.h"
#include "notes.h"
#include "player_keys.h"
#include "player_view.h"

namespace dmp {
namespace {

// How long a key is waited for before the screen is drawn again.
constexpr int kFrameMs = 40;

std::string g_note;

void keep_note(std::string_view line) {
  if (g_note.empty()) g_note = std::string(line);
}

void present(const Frame& frame) {
  for (int r = 0; r < screen::kRows; ++r)
    for (int c = 0; c < screen::kCols; ++c) {
      const screen::Cell want = frame[r][c];
      const screen::Cell have = console::cell(r, c);
      if (want.ch != have.ch || want.attr != have.attr) console::fill(r, c, r, c, want);
    }
  console::flush();
}

int read_dos_key(int timeout_ms) {
  int key = console::read_key_timeout(timeout_ms);
  if (key == 0) {
    const int scan = console::read_key_timeout(timeout_ms);
    return scan < 0 ? -1 : key::kExtended | scan;
  }
  return key;
}

std::string file_name(const std::string& host_path) {
  const std::size_t cut = host_path.find_last_of('/');
  return cut == std::string::npos ? host_path : host_path.substr(cut + 1);
}

void set_mutes(audio::ModulePlayer& player, const std::vector<bool>& muted) {
  for (std::size_t c = 0; c < muted.size(); ++c)
    if (player.channel_muted(static_cast<int>(c)) != muted[c]) player.set_channel_muted(static_cast<int>(c), muted[c]);
}

std::vector<bool> mutes_of(const audio::ModulePlayer& player) {
  std::vector<bool> muted(static_cast<std::size_t>(std::max(0, player.info().channels)));
  for (std::size_t c = 0; c < muted.size(); ++c) muted[c] = player.channel_muted(static_cast<int>(c));
  return muted;
}

void select_channel(ViewState& view, const audio::ModuleInfo& info, int channel) {
  view.selected_channel = std::clamp(channel, 0, std::max(0, info.channels - 1));
  view.first_channel = std::min(first_channel_limit(info), first_channel_showing(view.first_channel, view.selected_channel));
}

// Carries out one key's action; false when the player is to end.
bool act(int key, Action action, audio::ModulePlayer& player, ViewState& view) {
  const audio::ModuleInfo& info = player.info();
  audio::RenderSettings settings = player.settings();
  const auto show = [&](View v) {
    if (view.view != v) view.scroll = 0;
    view.view = v;
  };
  // Up and Down pick a channel where channels are shown; elsewhere they scroll.
  const bool channel_views = view.view == View::Channels || view.view == View::Pattern;
  switch (action) {
    case Action::End: return false;
    case Action::TogglePause: player.set_paused(!player.paused()); break;
    case Action::PreviousOrder: player.step_order(-1); break;
    case Action::NextOrder: player.step_order(+1); break;
    case Action::PreviousSubsong: player.step_subsong(-1); break;
    case Action::NextSubsong: player.step_subsong(+1); break;
    case Action::VolumeUp: player.set_volume(player.volume() + kVolumeStep); break;
    case Action::VolumeDown: player.set_volume(player.volume() - kVolumeStep); break;
    case Action::StepLoop: player.set_loop_mode(audio::next_loop_mode(player.loop_mode())); break;
    case Action::NextView: show(static_cast<View>((static_cast<int>(view.view) + 1) % kViews)); break;
    case Action::ShowChannels: show(View::Channels); break;
    case Action::ShowPattern: show(View::Pattern); break;
    case Action::ShowMessage: show(View::Message); break;
    case Action::ShowNames: show(View::Names); break;
    case Action::Up:
      if (channel_views) select_channel(view, info, view.selected_channel - 1);
      else view.scroll = std::max(0, view.scroll - 1);
      break;
    case Action::Down:
      if (channel_views) select_channel(view, info, view.selected_channel + 1);
      else view.scroll = std::min(scroll_limit(info, view.view), view.scroll + 1);
      break;
    case Action::ChannelsLeft: view.first_channel = std::max(0, view.first_channel - 1); break;
    case Action::ChannelsRight:
      view.first_channel = std::min(first_channel_limit(info), view.first_channel + 1);
      break;
    case Action::Mute: set_mutes(player, toggle_mute(mutes_of(player), view.selected_channel)); break;
    case Action::Solo: set_mutes(player, toggle_solo(mutes_of(player), view.selected_channel)); break;
    case Action::SoloDigit: {
      const int channel = digit_channel(key);
      if (channel >= info.channels) break;
      select_channel(view, info, channel);
      set_mutes(player, toggle_solo(mutes_of(player), channel));
      break;
    }
    case Action::StepFilter: settings.filter_taps = audio::next_filter_taps(settings.filter_taps); break;
    case Action::StepStereo: settings.stereo_percent = audio::next_stereo_percent(settings.stereo_percent); break;
    case Action::StepRamping: settings.ramping = audio::next_ramping(settings.ramping); break;
    case Action::ToggleAmiga: settings.amiga = !settings.amiga; break;
    case Action::None: break;
  }
  if (!(settings == player.settings())) player.apply(settings);
  return true;
}

}  // namespace

bool parse_arguments(const std::vector<std::string>& args, Options& out) {
  std::vector<std::string> names;
  for (const std::string& arg : args) {
    if (arg.size() == 2 && (arg[0] == '-' || arg[0] == '/') && (arg[1] == 'l' || arg[1] == 'L')) out.once = true;
    else names.push_back(arg);
  }
  if (names.size() != 1) return false;
  out.module = names[0];
  return true;
}

audio::LoopMode starting_loop_mode(const Options& options, const char* setting, std::string* complaint) {
  if (options.once) return audio::LoopMode::All;
  constexpr audio::LoopMode kModes[] = {audio::LoopMode::Once, audio::LoopMode::All, audio::LoopMode::Repeat};
  if (!setting || !*setting) return audio::LoopMode::Repeat;
  for (audio::LoopMode mode : kModes)
    if (std::string(setting) == audio::loop_mode_name(mode)) return mode;
  if (complaint) *complaint = std::string("PACK_DMP_LOOP=") + setting + " is not once, all or repeat";
  return audio::LoopMode::Repeat;
}

int run(const Options& options) {
  console::open();
  audio::ModuleLookup found = audio::find_module(options.module);
  std::string error;
  std::unique_ptr<audio::ModuleEngine> engine;
  if (!found.host_path.empty()) engine = audio::ModuleEngine::load(found.host_path, &error);
  if (!engine) {
    console::write((found.host_path.empty() ? found.reason : options.module + ": " + error) + "\r\n");
    return 1;
  }

  audio::set_note_sink(keep_note);
  // The break key leaves through exit(); the library stops the player then.
  audio::ModulePlayer player;
  std::string complaint;
  const audio::LoopMode mode = starting_loop_mode(options, std::getenv("PACK_DMP_LOOP"), &complaint);
  if (!complaint.empty()) audio::note(complaint + "; repeat is used");
  player.start(std::move(engine), audio::SampleFormat{}, mode);

  ViewState view;
  view.file_name = file_name(found.host_path);
  view.output = player.output()->name();
  view.note = g_note;
  console::set_cursor_visible(false);
  static Frame frame;
  for (bool running = true; running;) {
    const int key = read_dos_key(kFrameMs);
    running = act(key, action_for_key(key), player, view);
    const bool ended = player.finished();
    if (ended) running = false;
    view.state = ended ? PlayState::Ended : player.paused() ? PlayState::Paused : PlayState::Playing;
    view.volume = player.volume();
    view.settings = player.settings();
    view.loop = player.loop_mode();
    view.muted = mutes_of(player);
    view.note = g_note;
    const audio::ModulePosition position = player.position();
    if (view.view == View::Pattern)
      view.pattern = player.pattern_cells(position.pattern, pattern_first_row(position), kPatternRows,
                                          view.first_channel, kPatternChannels, kPatternCellWidth);
    draw_player(player.info(), position, view, frame);
    present(frame);
  }
  player.stop();
  console::goto_xy(0, screen::kRows - 1);
  console::set_cursor_visible(true);
  console::flush();
  return 0;
}

}  // namespace dmp
