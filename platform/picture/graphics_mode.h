// Which way pictures reach the terminal: Unicode block symbols in 24-bit
// colour (every terminal), or sixel or kitty graphics where the terminal is
// known to have them. PACK_GRAPHICS=symbols|sixel|kitty forces a mode.
#pragma once
#include <optional>
#include <string_view>

namespace picture {

enum class GraphicsMode { Symbols, Sixel, Kitty };

std::optional<GraphicsMode> parse_graphics_mode(std::string_view name);
const char* graphics_mode_name(GraphicsMode mode);

// From an environment block (NAME=VALUE strings, null-terminated list).
GraphicsMode graphics_mode_for(char** envp);
// From this process's environment.
GraphicsMode graphics_mode_from_environment();

}  // namespace picture
