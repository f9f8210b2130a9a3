// ANSI.SYS semantics on the screen model. A line feed also returns the
// carriage (art from boards ends its lines with a bare LF; the pack's own
// programs always send CR LF, for which this changes nothing).
#include "common/screen/ansi_screen.h"

#include <algorithm>

namespace ansi {
namespace {

constexpr uint8_t kAnsiToPc[8] = {0, 4, 2, 6, 1, 5, 3, 7};

int param(const int* params, int count, int i, int fallback) {
  if (i >= count || params[i] < 0) return fallback;
  return params[i];
}

}  // namespace

void ScreenExecutor::print(uint8_t ch) { screen_.put(ch); }

void ScreenExecutor::print_run(const uint8_t* bytes, std::size_t length) {
  screen_.put_run(bytes, length);
}

void ScreenExecutor::control(uint8_t ch) {
  switch (ch) {
    case 7: screen_.bell(); break;
    case 8: screen_.backspace(); break;
    case 9: screen_.tab(); break;
    case 10: screen_.carriage_return(); screen_.line_feed(); break;
    case 13: screen_.carriage_return(); break;
    default: break;
  }
}

void ScreenExecutor::csi(char final, char private_marker, const int* params, int count) {
  screen::Model& m = screen_.model();
  int n = std::max(1, param(params, count, 0, 1));
  if (private_marker != 0) {
    // ESC[?7h / ESC[=7h: wrap at the end of a line on; l: off. Modes others ignored.
    if ((final == 'h' || final == 'l') && param(params, count, 0, -1) == 7)
      m.wrap = final == 'h';
    return;
  }
  switch (final) {
    case 'H':  // CUP
    case 'f':  // HVP
      screen_.move_to(param(params, count, 0, 1) - 1, param(params, count, 1, 1) - 1);
      break;
    case 'A': screen_.move_to(m.row - n, m.col); break;  // CUU
    case 'B': screen_.move_to(m.row + n, m.col); break;  // CUD
    case 'C': screen_.move_to(m.row, m.col + n); break;  // CUF
    case 'D': screen_.move_to(m.row, m.col - n); break;  // CUB
    case 's': m.saved_row = m.row; m.saved_col = m.col; break;  // SCP
    case 'u': screen_.move_to(m.saved_row, m.saved_col); break;  // RCP
    case 'J': {  // ED
      int mode = param(params, count, 0, 0);
      screen::Cell blank{' ', m.attr};
      if (mode == 2) {
        screen_.clear();
      } else if (mode == 0) {
        screen_.clear_to_end_of_line();
        screen_.fill(m.row + 1, 0, screen::kRows - 1, screen::kCols - 1, blank);
      } else if (mode == 1) {
        screen_.fill(0, 0, m.row - 1, screen::kCols - 1, blank);
        screen_.fill(m.row, 0, m.row, m.col, blank);
      }
      break;
    }
    case 'K': {  // EL
      int mode = param(params, count, 0, 0);
      screen::Cell blank{' ', m.attr};
      if (mode == 0) screen_.clear_to_end_of_line();
      else if (mode == 1) screen_.fill(m.row, 0, m.row, m.col, blank);
      else if (mode == 2) screen_.fill(m.row, 0, m.row, screen::kCols - 1, blank);
      break;
    }
    case 'm': select_graphic_rendition(params, count); break;  // SGR
    case 'h':
    case 'l':
      if (param(params, count, 0, -1) == 7) m.wrap = final == 'h';
      break;
    default: break;  // key reassignment (p), reports (n) and the rest: ignored
  }
}

void ScreenExecutor::select_graphic_rendition(const int* params, int count) {
  screen::Model& m = screen_.model();
  m.attr = graphic_rendition(m.attr, params, count);
}

uint8_t graphic_rendition(uint8_t attr, const int* params, int count) {
  if (count == 0) return 0x07;
  for (int i = 0; i < count; ++i) {
    int p = params[i] < 0 ? 0 : params[i];
    uint8_t fg = attr & 0x0F, bg = (attr >> 4) & 0x07, blink = attr & 0x80;
    switch (p) {
      case 0: fg = 7; bg = 0; blink = 0; break;
      case 1: fg |= 8; break;
      case 5: case 6: blink = 0x80; break;
      case 7: { uint8_t f = fg & 7; fg = static_cast<uint8_t>((fg & 8) | bg); bg = f; break; }
      case 8: fg = bg; break;
      case 22: fg &= 7; break;
      case 25: blink = 0; break;
      case 39: fg = static_cast<uint8_t>((fg & 8) | 7); break;
      case 49: bg = 0; break;
      default:
        if (p >= 30 && p <= 37) fg = static_cast<uint8_t>((fg & 8) | kAnsiToPc[p - 30]);
        else if (p >= 40 && p <= 47) bg = kAnsiToPc[p - 40];
        // Anything else, the bright colours of later terminals (90-97,
        // 100-107) among them, leaves the attribute as it was: bright is
        // bold (1), or blink under iCE colours.
        break;
    }
    attr = static_cast<uint8_t>(blink | (bg << 4) | fg);
  }
  return attr;
}

}  // namespace ansi
