// The views below the header, each drawn into rows 6-20 (player_view.h).
#pragma once
#include <string>

#include "player_view.h"

namespace dmp {

// libopenmpt gives names in UTF-8; the screen holds code page 437, where
// control codes would show as pictures.
std::string screen_text(const std::string& utf8);
// "007" for 7 at width 3.
std::string number(int value, int width);

bool channel_muted(const ViewState& state, int channel);

void draw_channels_panel(Painter& p, const audio::ModuleInfo& info, const audio::ModulePosition& pos,
                         const ViewState& state);
void draw_pattern_panel(Painter& p, const audio::ModuleInfo& info, const audio::ModulePosition& pos,
                        const ViewState& state);
void draw_message_panel(Painter& p, const audio::ModuleInfo& info, const ViewState& state);
void draw_names_panel(Painter& p, const audio::ModuleInfo& info, const ViewState& state);

}  // namespace dmp
