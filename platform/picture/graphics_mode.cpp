// The terminal's graphics as it answered the start-up queries; where it
// was not asked (input or output not a terminal) or said nothing, from its
// environment: chafa's terminal database (TERM, TERM_PROGRAM, VTE_VERSION
// ...), plus kitty's own variable. Under tmux or screen the outer
// terminal's graphics do not reach through, so they get symbols.
#include "graphics_mode.h"

#include <chafa.h>

#include <cstring>
#include <string>

extern char** environ;

namespace picture {
namespace {

const char* lookup(char** envp, const char* name) {
  const std::size_t n = std::strlen(name);
  for (char** e = envp; e && *e; ++e)
    if (std::strncmp(*e, name, n) == 0 && (*e)[n] == '=') return *e + n + 1;
  return nullptr;
}

}  // namespace

std::optional<GraphicsMode> parse_graphics_mode(std::string_view name) {
  std::string lower;
  for (char c : name) lower += static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
  if (lower == "symbols") return GraphicsMode::Symbols;
  if (lower == "sixel" || lower == "sixels") return GraphicsMode::Sixel;
  if (lower == "kitty") return GraphicsMode::Kitty;
  return std::nullopt;
}

const char* graphics_mode_name(GraphicsMode mode) {
  switch (mode) {
    case GraphicsMode::Sixel: return "sixel";
    case GraphicsMode::Kitty: return "kitty";
    case GraphicsMode::Symbols: break;
  }
  return "symbols";
}

GraphicsMode graphics_mode_for(char** envp) {
  if (const char* forced = lookup(envp, "PACK_GRAPHICS")) {
    if (auto mode = parse_graphics_mode(forced)) return *mode;
  }
  const char* term = lookup(envp, "TERM");
  if (lookup(envp, "TMUX") || lookup(envp, "STY") ||
      (term && (std::strncmp(term, "screen", 6) == 0 || std::strncmp(term, "tmux", 4) == 0)))
    return GraphicsMode::Symbols;
  if (lookup(envp, "KITTY_WINDOW_ID")) return GraphicsMode::Kitty;
  ChafaTermInfo* info = chafa_term_db_detect(chafa_term_db_get_default(), envp);
  GraphicsMode mode = GraphicsMode::Symbols;
  if (chafa_term_info_have_seq(info, CHAFA_TERM_SEQ_BEGIN_KITTY_IMMEDIATE_IMAGE_V1))
    mode = GraphicsMode::Kitty;
  else if (chafa_term_info_have_seq(info, CHAFA_TERM_SEQ_BEGIN_SIXELS))
    mode = GraphicsMode::Sixel;
  chafa_term_info_unref(info);
  return mode;
}

GraphicsMode graphics_mode_for(char** envp, const terminal::Caps& caps) {
  if (const char* forced = lookup(envp, "PACK_GRAPHICS")) {
    if (auto mode = parse_graphics_mode(forced)) return *mode;
  }
  if (!caps.answered) return graphics_mode_for(envp);
  if (caps.kitty) return GraphicsMode::Kitty;
  if (caps.sixel) return GraphicsMode::Sixel;
  return GraphicsMode::Symbols;
}

GraphicsMode graphics_mode_from_environment() { return graphics_mode_for(environ); }

}  // namespace picture
