// Which way pictures reach the terminal: Unicode block symbols in 24-bit
// colour (every terminal), or sixel or kitty graphics where the terminal
// said it has them. PACK_GRAPHICS=symbols|sixel|kitty forces a mode.
#pragma once
#include <optional>
#include <string_view>

#include "common/segment/terminal_caps.h"

namespace picture {

enum class GraphicsMode { Symbols, Sixel, Kitty };

std::optional<GraphicsMode> parse_graphics_mode(std::string_view name);
const char* graphics_mode_name(GraphicsMode mode);

// From an environment block (NAME=VALUE strings, null-terminated list)
// alone: for a terminal that was not asked or did not answer.
GraphicsMode graphics_mode_for(char** envp);
// From the terminal's answers at start-up where it gave them (kitty, then
// sixel, else symbols), from the environment otherwise; PACK_GRAPHICS first.
GraphicsMode graphics_mode_for(char** envp, const terminal::Caps& caps);
// From this process's environment.
GraphicsMode graphics_mode_from_environment();

}  // namespace picture
