// Palette entries through OSC 4 (set) and OSC 104 (reset to the default).
#include "common/terminal/terminal_palette.h"

#include <unistd.h>

#include <cerrno>

#include "common/terminal/terminal_setup.h"
#include "common/screen/vga_palette.h"

namespace terminal {
namespace {

constexpr int kPcToAnsi[8] = {0, 4, 2, 6, 1, 5, 3, 7};

char* put_text(char* out, const char* text) {
  while (*text) *out++ = *text++;
  return out;
}

char* put_decimal(char* out, int n) {
  if (n >= 10) *out++ = static_cast<char>('0' + n / 10);
  *out++ = static_cast<char>('0' + n % 10);
  return out;
}

char* put_hex(char* out, uint8_t v) {
  const char* digits = "0123456789abcdef";
  *out++ = digits[v >> 4];
  *out++ = digits[v & 15];
  return out;
}

// OSC 4 ; n ; rgb:rr/gg/bb ST
char* put_entry(char* out, int index, const uint8_t* rgb) {
  out = put_text(out, "\x1b]4;");
  out = put_decimal(out, index);
  out = put_text(out, ";rgb:");
  for (int c = 0; c < 3; ++c) {
    if (c) *out++ = '/';
    out = put_hex(out, rgb[c]);
  }
  return put_text(out, "\x1b\\");
}

}  // namespace

int ansi_index(int pc_colour) { return (pc_colour & 8) + kPcToAnsi[pc_colour & 7]; }

std::size_t vga_palette_sequence(char* out) {
  char* p = out;
  for (int pc = 0; pc < 16; ++pc) p = put_entry(p, ansi_index(pc), vga::kPalette[pc]);
  return static_cast<std::size_t>(p - out);
}

std::size_t user_palette_sequence(const Caps& caps, char* out) {
  char* p = out;
  for (int i = 0; i < 16; ++i) {
    if (caps.palette_mask & (1u << i)) {
      p = put_entry(p, i, caps.user_palette[i]);
    } else {
      p = put_text(p, "\x1b]104;");
      p = put_decimal(p, i);
      p = put_text(p, "\x1b\\");
    }
  }
  return static_cast<std::size_t>(p - out);
}

void set_vga_palette(int out_fd, Caps& caps) {
  char back[kPaletteSequenceRoom];
  add_undo({back, user_palette_sequence(caps, back)});
  char set[kPaletteSequenceRoom];
  std::size_t n = vga_palette_sequence(set);
  for (std::size_t done = 0; done < n;) {
    ssize_t w = ::write(out_fd, set + done, n - done);
    if (w < 0 && errno == EINTR) continue;
    if (w <= 0) break;
    done += static_cast<std::size_t>(w);
  }
  caps.palette_set = 1;
}

}  // namespace terminal
