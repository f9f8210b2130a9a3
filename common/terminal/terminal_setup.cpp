// Terminal set-up by the program that owns it, and its undo on every way
// out (also from a signal handler).
#include "common/terminal/terminal_setup.h"

#include <signal.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>

#include "common/screen/screen.h"
#include "common/terminal/terminal_geometry.h"
#include "common/terminal/terminal_output.h"

namespace terminal {
namespace {

// Set-up state, plain data so that a signal handler may use it. The
// user's settings and the undo bytes are kept in the segment, where any
// program of the run finds them.
Saved* g_saved = nullptr;
int g_out_fd = -1, g_tty_fd = -1;

// Puts the terminal back from `saved`: the undo bytes to `out_fd`, the
// user's settings to `tty_fd`, once for the whole run (whoever comes first).
bool restore_from(Saved* saved, int out_fd, int tty_fd) {
  if (!saved->set_up) return false;
  if (__atomic_exchange_n(&saved->restored, 1, __ATOMIC_SEQ_CST)) return false;
  // The undo comes after the screen's last bytes, not in among them (this
  // may run in a signal handler: a bounded wait).
  wait_for_output_in_handler(1000);
  std::size_t n = saved->undo_length;
  if (n > sizeof saved->undo) n = 0;
  if (n) write_all(out_fd, saved->undo, n);
  if (saved->have_termios && tty_fd >= 0) tcsetattr(tty_fd, TCSADRAIN, &saved->termios);
  saved->set_up = 0;
  return true;
}

}  // namespace

void setup(int in_fd, int out_fd, Saved* saved) {
  if (g_saved && g_saved->set_up) return;
  g_saved = saved;
  g_out_fd = out_fd;
  saved->undo_length = 0;
  saved->have_termios = 0;
  saved->restored = 0;
  saved->set_up = 1;  // from here on a signal finds whatever there is to undo
  // The terminal is set up through the input side, or through the output
  // side when only that is a terminal (output must not be post-processed
  // either way: we write CR LF ourselves).
  int tty_fd = isatty(in_fd) ? in_fd : isatty(out_fd) ? out_fd : -1;
  g_tty_fd = tty_fd;
  if (tty_fd >= 0 && tcgetattr(tty_fd, &saved->termios) == 0) {
    struct termios raw = saved->termios;
    // Ctrl-C must arrive as key 3, Ctrl-S/Ctrl-Q as editing keys, Enter as
    // 13; output is not post-processed (we write CR LF ourselves).
    raw.c_iflag &= ~static_cast<tcflag_t>(BRKINT | ICRNL | INLCR | IGNCR | INPCK | ISTRIP | IXON | IXOFF);
    raw.c_oflag &= ~static_cast<tcflag_t>(OPOST);
    raw.c_lflag &= ~static_cast<tcflag_t>(ECHO | ICANON | ISIG | IEXTEN);
    raw.c_cflag |= CS8;
    raw.c_cc[VMIN] = 1;
    raw.c_cc[VTIME] = 0;
    if (tcsetattr(tty_fd, tty_fd == in_fd ? TCSAFLUSH : TCSADRAIN, &raw) == 0) {
      saved->have_termios = 1;
      saved->termios_fd = static_cast<uint8_t>(tty_fd == in_fd ? 0 : 1);
    }
  }
  if (isatty(out_fd)) {
    // alternate screen, scroll region of the console's 25 rows (set when
    // the terminal has room for them), auto-wrap on
    measure_geometry(out_fd);
    const Geometry& g = geometry();
    char on[64];
    int n = g.too_small ? std::snprintf(on, sizeof on, "\x1b[?1049h\x1b[?7h\x1b[H\x1b[2J")
                        : std::snprintf(on, sizeof on, "\x1b[?1049h\x1b[%d;%dr\x1b[?7h\x1b[H\x1b[2J", g.top + 1,
                                        g.top + screen::kRows);
    add_undo("\x1b[0m\x1b[r\x1b[?25h\x1b[?1049l");
    write_all(out_fd, on, static_cast<std::size_t>(n));
  }
}

bool add_undo(std::string_view bytes) {
  if (!g_saved || !g_saved->set_up) return false;
  std::size_t used = g_saved->undo_length;
  if (used > sizeof g_saved->undo || bytes.size() > sizeof g_saved->undo - used) return false;
  std::memmove(g_saved->undo + bytes.size(), g_saved->undo, used);
  std::memcpy(g_saved->undo, bytes.data(), bytes.size());
  g_saved->undo_length = static_cast<uint16_t>(used + bytes.size());
  return true;
}

void restore() {
  if (g_saved) restore_from(g_saved, g_out_fd, g_tty_fd);
}

bool restore_for_gone_creator(Saved* saved) {
  // This program may be in a background process group of the terminal by
  // now (the shell took it back): setting its modes, or writing the last
  // screen after them, must not stop it. It ends right after.
  struct sigaction ignore = {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  sigaction(SIGTTOU, &ignore, nullptr);
  int fd = saved->termios_fd;  // read once: another process may write it
  return restore_from(saved, 1, fd == 0 || fd == 1 ? fd : -1);
}

bool is_set_up() { return g_saved && g_saved->set_up; }

void size(int out_fd, int* cols, int* rows) {
  struct winsize ws;
  if (ioctl(out_fd, TIOCGWINSZ, &ws) == 0) { *cols = ws.ws_col; *rows = ws.ws_row; }
  else { *cols = *rows = 0; }
}

}  // namespace terminal
