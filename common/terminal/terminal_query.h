// The start-up questions to the terminal: one batch of queries (kitty
// graphics, XTVERSION, cell and window size in pixels, the 16 palette
// entries, the default foreground and background, 24-bit colour (DECRQSS
// of SGR, XTGETTCAP), the width of an ambiguous character, primary device
// attributes last as the sentinel), the answers read through the keyboard decoder, and
// the environment where the terminal was not asked or did not say.
#pragma once
#include <cstdint>
#include <string_view>

#include "common/terminal/keyboard.h"
#include "common/segment/terminal_caps.h"

namespace terminal {

// The largest sixel image xterm draws when its user did not say otherwise.
constexpr int kXtermGraphicSize = 1000;

// The sentinel is waited for this long, once per run.
constexpr int kQueryWaitMs = 100;
// The ambiguous-width probe is drawn on this row (1-based): not the first,
// where its cursor report would read as a function key with modifiers.
constexpr int kProbeRow = 2;

// The bytes of the batch, device attributes last.
std::string_view query_batch();

// Fills caps from the answers, as the decoder hands them over.
class AnswerReader final : public keyboard::AnswerSink {
 public:
  explicit AnswerReader(Caps& caps) : caps_(caps) {}
  void answer(keyboard::Answer kind, const uint8_t* body, int length) override;
  bool sentinel_seen() const { return sentinel_; }

 private:
  Caps& caps_;
  bool sentinel_ = false;
};

// A NAME=VALUE list (as environ) looked up by name; null when unset.
const char* env_value(char* const* envp, const char* name);

// What the answers left open, from the environment and the settings
// (PACK_COLOURS, COLORTERM, TERM, TMUX), and the window's pixel size where
// the terminal gave no cell size. `window_*` are TIOCGWINSZ's fields (0
// unknown). Pure, so that a table of cases can test it.
void settle(Caps& caps, char* const* envp, int window_cols, int window_rows, int window_xpixel,
            int window_ypixel);

// The whole start-up detection of the first program. The terminal is asked
// only when both `in_fd` and `out_fd` are terminals (already in raw mode);
// keys typed meanwhile go to `push_key`; the answers never do. Otherwise
// the environment decides at once.
void detect(int in_fd, int out_fd, keyboard::Decoder& decoder, void (*push_key)(int), Caps& caps,
            char* const* envp);

// The name of a colour setting, for messages ("palette", "24bit", "16").
const char* colours_name(uint8_t colours);

}  // namespace terminal
