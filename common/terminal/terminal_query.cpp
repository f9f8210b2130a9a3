// Start-up detection: the batch of queries, the answers as they come back
// through the keyboard decoder, and the environment's say where the
// terminal was silent. The environment (TERM, COLORTERM, TMUX) only breaks
// ties: what the terminal answered wins.
#include "common/terminal/terminal_query.h"

#include <poll.h>
#include <sys/ioctl.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace terminal {
namespace {

// The kitty graphics query: a one-pixel image that is only checked, never
// stored or shown (a=q). Terminals without the protocol skip the string.
#define KITTY_QUERY "\x1b_Gi=31,s=1,v=1,a=q,t=d,f=24;AAAA\x1b\\"
#define PALETTE_QUERY(n) "\x1b]4;" #n ";?\x1b\\"
#define REST_OF_BATCH                                                                          \
  "\x1b[>0q"     /* XTVERSION */                                                               \
  "\x1b[16t"     /* cell size in pixels */                                                     \
  "\x1b[14t"     /* window size in pixels */                                                   \
  "\x1b[?2;1S"   /* the largest sixel image (XTSMGRAPHICS) */                                  \
  PALETTE_QUERY(0) PALETTE_QUERY(1) PALETTE_QUERY(2) PALETTE_QUERY(3) PALETTE_QUERY(4)         \
  PALETTE_QUERY(5) PALETTE_QUERY(6) PALETTE_QUERY(7) PALETTE_QUERY(8) PALETTE_QUERY(9)         \
  PALETTE_QUERY(10) PALETTE_QUERY(11) PALETTE_QUERY(12) PALETTE_QUERY(13) PALETTE_QUERY(14)    \
  PALETTE_QUERY(15)                                                                            \
  "\x1b]10;?\x1b\\\x1b]11;?\x1b\\" /* its own foreground and background */                  \
  "\x1b[0;48;2;1;2;3m\x1bP$qm\x1b\\\x1b[0m" /* a 24-bit background, and the SGR it kept */        \
  "\x1bP+q524742\x1b\\\x1bP+q5463\x1b\\" /* XTGETTCAP RGB and Tc */                          \
  "\x1b[2;1H\xe2\x94\x80\x1b[6n" /* U+2500, of ambiguous width, then where the cursor went */  \
  "\x1b[H\x1b[2J" /* whatever a terminal printed of the queries goes */                        \
  "\x1b[c"       /* primary device attributes: the sentinel */

constexpr char kBatch[] = KITTY_QUERY REST_OF_BATCH;
// Under tmux or screen (TMUX, or TERM screen* or tmux*) the kitty query is
// left out: tmux takes an APC string for the pane's title, and passes no
// kitty graphics through anyway.
constexpr char kBatchWithoutKitty[] = REST_OF_BATCH;

long now_ms() {
  struct timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return t.tv_sec * 1000L + t.tv_nsec / 1000000L;
}

// Decimal numbers separated by ';' from `p` on; gives how many were read.
int read_numbers(const uint8_t* p, int length, int* numbers, int room) {
  int count = 0;
  bool in_number = false;
  for (int i = 0; i < length; ++i) {
    uint8_t b = p[i];
    if (b >= '0' && b <= '9') {
      if (!in_number) {
        if (count == room) return count;
        numbers[count++] = 0;
        in_number = true;
      }
      if (numbers[count - 1] < 100000) numbers[count - 1] = numbers[count - 1] * 10 + (b - '0');
    } else {
      if (b == ';' && !in_number) {
        if (count == room) return count;
        numbers[count++] = 0;  // an empty parameter counts as 0
      }
      in_number = false;
    }
  }
  return count;
}

int hex_digit(uint8_t b) {
  if (b >= '0' && b <= '9') return b - '0';
  if (b >= 'a' && b <= 'f') return b - 'a' + 10;
  if (b >= 'A' && b <= 'F') return b - 'A' + 10;
  return -1;
}

// "rgb:R/G/B" with 1 to 4 hex digits a component, scaled to 8 bits.
bool read_rgb(const uint8_t* p, int length, uint8_t* rgb) {
  if (length < 4 || std::memcmp(p, "rgb:", 4) != 0) return false;
  int i = 4;
  for (int c = 0; c < 3; ++c) {
    long value = 0;
    int digits = 0;
    while (i < length && hex_digit(p[i]) >= 0) {
      if (digits == 4) return false;
      value = value * 16 + hex_digit(p[i++]);
      ++digits;
    }
    if (digits == 0) return false;
    long top = (1L << (4 * digits)) - 1;
    rgb[c] = static_cast<uint8_t>((value * 255 + top / 2) / top);
    if (c < 2) {
      if (i >= length || p[i] != '/') return false;
      ++i;
    }
  }
  return i == length;
}

bool contains(const uint8_t* p, int length, const char* text) {
  int n = static_cast<int>(std::strlen(text));
  for (int i = 0; i + n <= length; ++i)
    if (std::memcmp(p + i, text, static_cast<std::size_t>(n)) == 0) return true;
  return false;
}

bool usable_cell(long w, long h) { return w > 0 && h > 0 && w <= 256 && h <= 256; }

// DECRQSS's SGR, e.g. "0;48:2::1:2:3m" or "48;2;1;2;3m": the background
// 1,2,3 that the batch set came back as 24-bit colour (with or without the
// colour space's empty field), not as the nearest of 256.
bool keeps_24bit(const uint8_t* p, int length) {
  int fields[24];
  int count = 0;
  bool empty = true;
  fields[0] = -1;
  for (int i = 0; i < length && count < 24; ++i) {
    uint8_t b = p[i];
    if (b >= '0' && b <= '9') {
      if (empty) fields[count] = 0;
      empty = false;
      if (fields[count] < 1000) fields[count] = fields[count] * 10 + (b - '0');
    } else if (b == ';' || b == ':' || b == 'm') {
      ++count;
      if (count < 24) fields[count] = -1;
      empty = true;
      if (b == 'm') break;
    } else {
      return false;
    }
  }
  for (int k = 0; k + 4 < count; ++k) {
    if (fields[k] != 48 || fields[k + 1] != 2) continue;
    for (int at : {k + 2, k + 3})
      if (at + 2 < count && fields[at] == 1 && fields[at + 1] == 2 && fields[at + 2] == 3) return true;
  }
  return false;
}

bool starts_with(const uint8_t* p, int length, const char* text) {
  int n = static_cast<int>(std::strlen(text));
  return length >= n && std::memcmp(p, text, static_cast<std::size_t>(n)) == 0 && (length == n || p[n] == '=');
}

}  // namespace

std::string_view query_batch() { return {kBatch, sizeof kBatch - 1}; }

void AnswerReader::answer(keyboard::Answer kind, const uint8_t* body, int length) {
  int n[8];
  switch (kind) {
    case keyboard::Answer::DeviceAttributes: {  // ?62;4;22
      int count = read_numbers(body, length, n, 8);
      for (int i = 1; i < count; ++i)  // the first is the terminal's class
        if (n[i] == 4) caps_.sixel = 1;
      caps_.answered = 1;
      sentinel_ = true;
      break;
    }
    case keyboard::Answer::CursorPosition: {  // row;col after the probe character
      if (read_numbers(body, length, n, 2) != 2 || n[0] != kProbeRow) break;
      caps_.width_answered = 1;
      caps_.ambiguous_wide = n[1] >= 3;
      break;
    }
    case keyboard::Answer::WindowReport: {  // 6;h;w (cell) or 4;h;w (window)
      if (read_numbers(body, length, n, 3) != 3) break;
      if (n[0] == 6 && usable_cell(n[2], n[1])) {
        caps_.cell_width = static_cast<uint16_t>(n[2]);
        caps_.cell_height = static_cast<uint16_t>(n[1]);
        caps_.cell_source = kCellAnswered;
      } else if (n[0] == 4 && caps_.cell_source != kCellAnswered && caps_.cols > 0 && caps_.rows > 0 &&
                 usable_cell(n[2] / caps_.cols, n[1] / caps_.rows)) {
        caps_.cell_width = static_cast<uint16_t>(n[2] / caps_.cols);
        caps_.cell_height = static_cast<uint16_t>(n[1] / caps_.rows);
        caps_.cell_source = kCellWindowPixels;
      }
      break;
    }
    case keyboard::Answer::GraphicsAttributes: {  // ?2;0;width;height: the sixel geometry, read
      if (read_numbers(body, length, n, 4) != 4 || n[0] != 2 || n[1] != 0 || n[2] <= 0 || n[3] <= 0) break;
      caps_.sixel_max_width = static_cast<uint16_t>(n[2] < 65535 ? n[2] : 65535);
      caps_.sixel_max_height = static_cast<uint16_t>(n[3] < 65535 ? n[3] : 65535);
      break;
    }
    case keyboard::Answer::Version: {
      int keep = length < static_cast<int>(sizeof caps_.version) - 1 ? length : static_cast<int>(sizeof caps_.version) - 1;
      for (int i = 0; i < keep; ++i) {
        uint8_t b = body[i];
        caps_.version[i] = b >= 0x20 && b < 0x7F ? static_cast<char>(b) : '?';
      }
      caps_.version[keep] = '\0';
      break;
    }
    case keyboard::Answer::Graphics:  // i=31;OK, or i=31;ENOTSUPPORTED:...
      if (length >= 5 && std::memcmp(body, "i=31;", 5) == 0 && contains(body, length, ";OK")) caps_.kitty = 1;
      break;
    case keyboard::Answer::Colour: {  // n;rgb:RRRR/GGGG/BBBB
      int i = 0, entry = 0;
      while (i < length && body[i] >= '0' && body[i] <= '9' && entry < 100) entry = entry * 10 + (body[i++] - '0');
      if (i == 0 || i >= length || body[i] != ';' || entry > 15) break;
      ++i;
      uint8_t rgb[3];
      if (!read_rgb(body + i, length - i, rgb)) break;
      std::memcpy(caps_.user_palette[entry], rgb, 3);
      caps_.palette_mask = static_cast<uint16_t>(caps_.palette_mask | (1u << entry));
      caps_.palette = caps_.palette_mask == 0xFFFF;
      break;
    }
    case keyboard::Answer::Setting:
      if (keeps_24bit(body, length)) caps_.truecolour_answered = 1;
      break;
    case keyboard::Answer::Capability:  // the name in hex: RGB or Tc
      if (starts_with(body, length, "524742") || starts_with(body, length, "5463")) caps_.truecolour_answered = 1;
      break;
    case keyboard::Answer::NoCapability:
      break;
    case keyboard::Answer::Foreground:
    case keyboard::Answer::Background: {
      const bool fg = kind == keyboard::Answer::Foreground;
      if (!read_rgb(body, length, fg ? caps_.default_fg : caps_.default_bg)) break;
      caps_.default_answered = static_cast<uint8_t>(caps_.default_answered | (fg ? 1 : 2));
      break;
    }
  }
}

const char* env_value(char* const* envp, const char* name) {
  const std::size_t n = std::strlen(name);
  for (char* const* e = envp; e && *e; ++e)
    if (std::strncmp(*e, name, n) == 0 && (*e)[n] == '=') return *e + n + 1;
  return nullptr;
}

void settle(Caps& caps, char* const* envp, int window_cols, int window_rows, int window_xpixel,
            int window_ypixel) {
  const char* tmux = env_value(envp, "TMUX");
  caps.under_tmux = tmux && *tmux;
  // xterm leaves the question of its largest sixel image unanswered (379,
  // -ti vt340), and draws none larger than its maxGraphicSize, 1000x1000
  // unless its user set another.
  if (caps.sixel && caps.sixel_max_width == 0 && std::strncmp(caps.version, "XTerm(", 6) == 0) {
    caps.sixel_max_width = kXtermGraphicSize;
    caps.sixel_max_height = kXtermGraphicSize;
  }
  if (caps.cols == 0 && window_cols > 0 && window_rows > 0) {
    caps.cols = static_cast<uint16_t>(window_cols);
    caps.rows = static_cast<uint16_t>(window_rows);
  }
  if (caps.cell_source == kCellUnknown && window_cols > 0 && window_rows > 0 &&
      usable_cell(window_xpixel / window_cols, window_ypixel / window_rows)) {
    caps.cell_width = static_cast<uint16_t>(window_xpixel / window_cols);
    caps.cell_height = static_cast<uint16_t>(window_ypixel / window_rows);
    caps.cell_source = kCellWindowPixels;
  }
  // 24-bit colour: the terminal said so, or the environment does, or a
  // terminal with kitty graphics has it.
  const char* colorterm = env_value(envp, "COLORTERM");
  const char* term = env_value(envp, "TERM");
  if (caps.truecolour_answered || (colorterm && (std::strcmp(colorterm, "truecolor") == 0 || std::strcmp(colorterm, "24bit") == 0)) ||
      (term && (std::strstr(term, "direct") || std::strstr(term, "truecolor"))) || caps.kitty)
    caps.truecolour = 1;
  const char* setting = env_value(envp, "PACK_COLOURS");
  caps.colours_forced = 1;
  if (setting && std::strcmp(setting, "palette") == 0) caps.colours = kColoursPalette;
  else if (setting && std::strcmp(setting, "24bit") == 0) caps.colours = kColours24bit;
  else if (setting && std::strcmp(setting, "16") == 0) caps.colours = kColours16;
  else {
    caps.colours_forced = 0;
    caps.colours = caps.palette ? kColoursPalette : caps.truecolour ? kColours24bit : kColours16;
  }
}

void detect(int in_fd, int out_fd, keyboard::Decoder& decoder, void (*push_key)(int), Caps& caps,
            char* const* envp) {
  struct winsize ws {};
  if (ioctl(out_fd, TIOCGWINSZ, &ws) != 0) ws = {};
  caps.cols = ws.ws_col;
  caps.rows = ws.ws_row;
  if (isatty(in_fd) && isatty(out_fd)) {
    caps.probed = 1;
    const char* tmux = env_value(envp, "TMUX");
    const char* term = env_value(envp, "TERM");
    bool multiplexer = (tmux && *tmux) || (term && (std::strncmp(term, "screen", 6) == 0 || std::strncmp(term, "tmux", 4) == 0));
    std::string_view batch = multiplexer ? std::string_view(kBatchWithoutKitty, sizeof kBatchWithoutKitty - 1)
                                         : query_batch();
    for (std::size_t done = 0; done < batch.size();) {
      ssize_t w = ::write(out_fd, batch.data() + done, batch.size() - done);
      if (w < 0 && errno == EINTR) continue;
      if (w <= 0) break;
      done += static_cast<std::size_t>(w);
    }
    AnswerReader reader(caps);
    decoder.set_answer_sink(&reader);
    const long start = now_ms();
    // Until the sentinel, and then until the answer string it may have
    // overtaken is whole (terminals answer in order, so none is).
    while (!reader.sentinel_seen() || decoder.in_answer()) {
      long left = start + kQueryWaitMs - now_ms();
      if (left <= 0) break;
      struct pollfd p = {in_fd, POLLIN, 0};
      int r = poll(&p, 1, static_cast<int>(left));
      if (r < 0 && errno == EINTR) continue;
      if (r <= 0) break;
      uint8_t bytes[256];
      ssize_t n = ::read(in_fd, bytes, sizeof bytes);
      if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
      if (n <= 0) break;
      for (ssize_t i = 0; i < n; ++i) decoder.add(bytes[i], push_key);
    }
    decoder.set_answer_sink(nullptr);  // answers after the wait are dropped
    long waited = now_ms() - start;
    caps.wait_ms = static_cast<uint16_t>(waited < 0 ? 0 : waited > 60000 ? 60000 : waited);
  }
  settle(caps, envp, ws.ws_col, ws.ws_row, ws.ws_xpixel, ws.ws_ypixel);
}

const char* colours_name(uint8_t colours) {
  switch (colours) {
    case kColoursPalette: return "palette";
    case kColours24bit: return "24bit";
    default: return "16";
  }
}

}  // namespace terminal
