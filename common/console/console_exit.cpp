// The console's ways out: the end of a program (close, exit, the break
// key), the fatal signals, and the terminal given back with the last screen.
#include <pthread.h>
#include <signal.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

#include "common/console/console.h"
#include "common/console/console_state.h"
#include "common/console/process.h"
#include "common/pixels/screen_mode.h"
#include "common/pixels/snapshot.h"
#include "common/segment/segment.h"
#include "common/terminal/last_screen.h"
#include "common/terminal/terminal_geometry.h"
#include "common/terminal/terminal_setup.h"
#include "common/terminal/terminal_output.h"

namespace console {

using namespace detail;

namespace {

int g_ending = 0;  // a thread is ending the program

// A program ended by a signal first ends the program it is waiting for
// (which does the same with its own child), so that none of them goes on
// reading and writing a terminal that has been given back. A child that
// has not gone within two seconds is killed.
void end_child(int sig) {
  pid_t child = process::running_child();
  if (child <= 0) return;
  kill(child, sig);
  for (int i = 0; i < 200; ++i) {
    int status;
    pid_t r = waitpid(child, &status, WNOHANG);
    if (r == child || (r < 0 && errno != EINTR)) return;
    struct timespec pause = {0, 10L * 1000 * 1000};
    nanosleep(&pause, nullptr);
  }
  kill(child, SIGKILL);
  while (waitpid(child, nullptr, 0) < 0 && errno == EINTR) {
  }
}

void write_last_screen();

// The program that made the console is gone (killed): the terminal is
// given back from what the segment keeps, by the first program of the run
// that gets here, and the segment's file goes with it.
void give_back_for_gone_creator() {
  if (!g.seg || !terminal::restore_for_gone_creator(&g.seg->saved)) return;
  if (g.seg->terminal) write_last_screen();
  segment::remove_abandoned();
}

void on_fatal_signal(int sig) {
  // Nothing interrupts the ending (a parent's hang-up would end this
  // program halfway through giving the terminal back), and one thread
  // ends the program: a signal that another thread (the audio's) takes
  // meanwhile waits for that end.
  sigset_t all;
  sigfillset(&all);
  pthread_sigmask(SIG_BLOCK, &all, nullptr);
  if (__atomic_exchange_n(&g_ending, 1, __ATOMIC_SEQ_CST)) {
    for (;;) pause();
  }
  bool crash = sig == SIGSEGV || sig == SIGABRT || sig == SIGBUS || sig == SIGFPE;
  end_child(crash ? SIGTERM : sig);
  if (g.owner) {
    terminal::restore();
    segment::remove_own();
  } else if (segment::creator_gone()) {
    give_back_for_gone_creator();
  }
  signal(sig, SIG_DFL);
  sigset_t just;
  sigemptyset(&just);
  sigaddset(&just, sig);
  pthread_sigmask(SIG_UNBLOCK, &just, nullptr);
  raise(sig);
}

void write_last_screen() {
  // DOS left the last screen standing: the user keeps it at the shell
  // prompt, as it was drawn, black included. One write for the whole
  // screen. The terminal's own palette is back by now: where it has
  // 24-bit colour the VGA colours stay exact (unless the 16 colours were
  // asked for).
  const terminal::Caps& caps = g.seg->caps;
  const bool sixteen_asked = caps.colours_forced && caps.colours == terminal::kColours16;
  const bool exact = g.seg->truecolour || (caps.truecolour && !sixteen_asked);
  static char text[terminal::kLastScreenMax];
  const bool eighty_wide = terminal::geometry().cols == screen::kCols;
  std::size_t n = terminal::last_screen(g.seg->model, exact, g.seg->ice_colours, eighty_wide, text);
  terminal::write_all(1, text, n);
}

void at_exit() { close(); }

}  // namespace

namespace detail {

// Every program of a run ends when the program that made the console is
// gone, as it would by a hang-up of the terminal.
void end_if_creator_gone() {
  if (!g.owner && segment::creator_gone()) on_fatal_signal(SIGHUP);
}

void install_ways_out() {
  // Every program of a run: the owner gives the terminal back, and each
  // ends its child first.
  for (int sig : {SIGTERM, SIGHUP, SIGINT, SIGQUIT, SIGSEGV, SIGABRT, SIGBUS, SIGFPE})
    signal(sig, on_fatal_signal);
  std::atexit(at_exit);
}

}  // namespace detail

void close() {
  if (!g.seg || g.closed) return;
  g.closed = true;
  settle_decoder();  // a key read ahead goes to the parent
  show_cursor_and_flush();  // the terminal shows the last screen, as the snapshot does
  if (g.owner && g.pixels) {
    g.pixels->finish();  // the images go with the alternate screen
    g.writer->flush();
  }
  if (g.owner) {
    if (terminal::is_set_up()) {
      bool had_screen = g.seg->terminal;
      terminal::restore();
      if (had_screen) write_last_screen();
    }
    pixel::write_requested_snapshot(*g.seg);
    segment::remove_own();
    // Said now that the normal screen is back, where it stays readable.
    const char* note = segment::note();
    if (note[0] && isatty(2)) terminal::write_all(2, note, std::strlen(note));
    // Pixels asked for and text given: the user learns why.
    std::string text_note = pixel::fallback_note(std::getenv("PACK_SCREEN"), static_cast<pixel::Mode>(g.seg->pixel.mode),
                                                 g.seg->pixel.reason);
    if (!text_note.empty()) {
      text_note += "\r\n";
      terminal::write_all(2, text_note.data(), text_note.size());
    }
  }
}

void break_exit() {
  open();
  segment::queue_clear(g.seg);
  g.break_watch = false;
  write("^C\r\n");
  std::exit(255);
}

}  // namespace console
