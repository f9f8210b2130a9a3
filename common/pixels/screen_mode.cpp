#include "common/pixels/screen_mode.h"

#include <sys/ioctl.h>

#include <cstring>

namespace pixel {
namespace {

// Cells beyond this are no terminal's font: taken as unknown.
constexpr int kLargestCell = 256;

bool usable(int w, int h) { return w > 0 && h > 0 && w <= kLargestCell && h <= kLargestCell; }

}  // namespace

ScreenChoice choose_screen(const terminal::Caps& caps, const char* setting, int window_cell_width,
                           int window_cell_height, bool tmux) {
  ScreenChoice c;
  if (usable(caps.cell_width, caps.cell_height)) {
    c.cell_width = caps.cell_width;
    c.cell_height = caps.cell_height;
  } else if (usable(window_cell_width, window_cell_height)) {
    c.cell_width = window_cell_width;
    c.cell_height = window_cell_height;
  }
  const bool cell_known = c.cell_width > 0;
  const bool forced = setting && *setting;
  if (forced && std::strcmp(setting, "text") == 0) {
    c.reason = "PACK_SCREEN=text";
    return c;
  }
  if (forced && std::strcmp(setting, "kitty") == 0) {
    c.mode = kKitty;
    c.reason = "PACK_SCREEN=kitty";
    return c;
  }
  if (forced && std::strcmp(setting, "sixel") == 0) {
    if (!cell_known) {
      c.reason = "PACK_SCREEN=sixel, but the terminal's cell size in pixels is unknown";
      return c;
    }
    c.mode = kSixel;
    c.reason = "PACK_SCREEN=sixel";
    return c;
  }
  const bool asked_for_pixels = forced && std::strcmp(setting, "pixels") == 0;
  if (forced && !asked_for_pixels) {
    c.reason = "PACK_SCREEN is not text, pixels, sixel or kitty";
    return c;
  }
  if (!asked_for_pixels && (caps.under_tmux || tmux)) {
    c.reason = "under tmux, whose panes do not pass graphics through";
    return c;
  }
  if (caps.kitty) {
    c.mode = kKitty;
    c.reason = asked_for_pixels ? "PACK_SCREEN=pixels; the terminal has kitty graphics"
                                : "the terminal has kitty graphics";
    return c;
  }
  if (caps.sixel && cell_known) {
    c.mode = kSixel;
    c.reason = asked_for_pixels ? "PACK_SCREEN=pixels; the terminal has sixel and gave its cell size"
                                : "the terminal has sixel and gave its cell size";
    return c;
  }
  c.reason = caps.sixel ? "the terminal has sixel but gave no cell size"
                        : "the terminal has neither kitty graphics nor sixel";
  return c;
}

std::string fallback_note(const char* setting, Mode mode, const char* reason) {
  if (!setting || mode != kText) return {};
  if (std::strcmp(setting, "pixels") != 0 && std::strcmp(setting, "sixel") != 0 && std::strcmp(setting, "kitty") != 0)
    return {};
  return std::string("PACK_SCREEN=") + setting + ": the screen was drawn as text, not pixels (" + reason + ")";
}

void window_cell_size(int fd, int* width, int* height) {
  struct winsize ws {};
  *width = *height = 0;
  if (ioctl(fd, TIOCGWINSZ, &ws) != 0 || ws.ws_col == 0 || ws.ws_row == 0) return;
  *width = ws.ws_xpixel / ws.ws_col;
  *height = ws.ws_ypixel / ws.ws_row;
}

}  // namespace pixel
