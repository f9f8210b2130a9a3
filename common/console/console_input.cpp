// The console's key input: terminal bytes through the keyboard decoder into
// the segment's type-ahead, the break key, and the reads of keys.
#include <poll.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "common/console/console.h"
#include "common/console/console_state.h"

namespace console {

using namespace detail;

namespace {

// A lone Esc is told from the start of a sequence by this wait.
constexpr int kEscapeTimeoutMs = 40;
// The rest of a terminal's answer begun (one that came late, over a slow
// link) is waited for this long before it is dropped, so that none of it
// is taken for keys.
constexpr int kAnswerTimeoutMs = 500;

int held_wait_ms(const keyboard::Decoder& d) { return d.in_answer() ? kAnswerTimeoutMs : kEscapeTimeoutMs; }
// While a program only writes, the keyboard is looked at this often, so
// the break key and type-ahead are seen.
constexpr long kInputCheckNs = 50L * 1000 * 1000;
// Where the end of the console's creator cannot be waited for, a key wait
// looks this often whether it is still there.
constexpr int kCreatorCheckMs = 250;


void on_break_key() {
  if (!g.break_handler) break_exit();
  segment::queue_clear(g.seg);
  g.break_watch = false;  // the echo itself must not see the key again
  write("^C\r\n");
  g.break_watch = true;
  g.break_handler();
  break_exit();  // a handler that came back
}

}  // namespace

namespace detail {

void push_key(int key) {
  if (key == keyboard::kBreak) {
    if (g.break_watch) on_break_key();
    return;
  }
  if (key & keyboard::kExtended) {
    if (g.seg->key_count + 2 > segment::kKeyQueue) return;  // full: the key is lost, as on DOS
    segment::queue_push(g.seg, 0);
    segment::queue_push(g.seg, static_cast<uint8_t>(key & 0xFF));
  } else {
    segment::queue_push(g.seg, static_cast<uint8_t>(key));
  }
}

// Reads terminal bytes until at least one key is queued or `timeout_ms`
// passes (-1: no limit). Gives false when input has ended.
bool pump(int timeout_ms, bool blink_meanwhile) {
  if (g.input_ended) return false;
  for (;;) {
    int wait = g.decoder.pending() ? held_wait_ms(g.decoder) : timeout_ms;
    // The pixel screen's cursor and blinking cells change phase meanwhile.
    const int blink = blink_meanwhile && g.pixels && !g.decoder.pending() ? g.pixels->ms_to_blink() : -1;
    const bool blink_first = blink >= 0 && (wait < 0 || blink < wait);
    const int until = blink_first ? blink : wait;
    // The creator's end wakes the wait; without a descriptor for it, the
    // wait is cut into pieces to look.
    struct pollfd p[2] = {{0, POLLIN, 0}, {segment::creator_fd(), POLLIN, 0}};
    bool creator_watched = p[1].fd >= 0 || g.owner;
    int piece = !creator_watched && (until < 0 || until > kCreatorCheckMs) ? kCreatorCheckMs : until;
    int r = poll(p, p[1].fd >= 0 ? 2 : 1, piece);
    end_if_creator_gone();
    if (r < 0) {
      if (errno == EINTR) { handle_resize(); continue; }
      g.input_ended = true;
      return false;
    }
    if (r == 0 && piece != until) {
      if (wait > 0) timeout_ms = wait - piece;
      continue;
    }
    if (r > 0 && p[0].revents == 0) continue;  // only the creator's descriptor woke it
    if (r == 0) {
      if (g.decoder.pending()) {
        g.decoder.timeout(push_key);
        if (g.seg->key_count > 0) return true;
        continue;
      }
      if (blink_first) {
        show_cursor_and_flush();
        if (timeout_ms >= 0) timeout_ms = timeout_ms > until ? timeout_ms - until : 0;
        continue;
      }
      return true;
    }
    uint8_t b;
    ssize_t n = ::read(0, &b, 1);
    if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
    if (n <= 0) {
      g.decoder.timeout(push_key);
      g.input_ended = true;
      return g.seg->key_count > 0;
    }
    segment::keep_cursor_and_queue_in_bounds(g.seg);
    if (g.seg->key_count + 8 >= segment::kKeyQueue) return true;
    g.decoder.add(b, push_key);
    if (g.seg->key_count > 0 && !g.decoder.pending()) return true;
  }
}

// A sequence begun in the keys read so far is finished: by its next
// bytes, or by the Esc timeout, so that no key stays held in this process
// (a child would never see it, and order would suffer).
void settle_decoder() {
  while (g.decoder.pending() && !g.input_ended) {
    struct pollfd p = {0, POLLIN, 0};
    int r = poll(&p, 1, held_wait_ms(g.decoder));
    if (r < 0 && errno == EINTR) continue;
    if (r <= 0) break;
    uint8_t b;
    ssize_t n = ::read(0, &b, 1);
    if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
    if (n <= 0) { g.input_ended = true; break; }
    g.decoder.add(b, push_key);
  }
  g.decoder.timeout(push_key);
}

void check_input_while_writing() {
  struct timespec now;
  clock_gettime(CLOCK_MONOTONIC_COARSE, &now);
  long elapsed = (now.tv_sec - g.last_input_check.tv_sec) * 1000000000L + (now.tv_nsec - g.last_input_check.tv_nsec);
  if (elapsed < kInputCheckNs) return;
  g.last_input_check = now;
  end_if_creator_gone();
  handle_resize();
  if (g.input_ended) return;
  struct pollfd p = {0, POLLIN, 0};
  // Keys beyond what the type-ahead queue holds stay with the terminal.
  while (g.seg->key_count + 8 < segment::kKeyQueue && poll(&p, 1, 0) > 0 && (p.revents & POLLIN)) {
    uint8_t b;
    ssize_t n = ::read(0, &b, 1);
    if (n <= 0) { g.input_ended = n == 0; break; }
    g.decoder.add(b, push_key);
  }
  settle_decoder();
}

}  // namespace detail

int read_key() {
  open();
  for (;;) {
    handle_resize();  // no key is taken while the terminal is too small
    int k = segment::queue_pop(g.seg);
    if (k >= 0) { g.seg->last_key = k; return k; }
    flush();
    if (!pump(-1)) {
      // The keyboard is gone (input was a pipe or file and it ended, or
      // the terminal was taken back from a run whose first program is
      // gone): the program ends as by the break key, instead of waiting
      // forever.
      end_if_creator_gone();
      break_exit();
    }
  }
}

int read_key_timeout(int timeout_ms) {
  open();
  handle_resize();
  int k = segment::queue_pop(g.seg);
  if (k < 0) {
    flush();
    if (!pump(timeout_ms) && g.seg->key_count == 0) {
      if (timeout_ms > 0) usleep(static_cast<useconds_t>(timeout_ms) * 1000);
      return -1;
    }
    k = segment::queue_pop(g.seg);
    if (k < 0) return -1;
  }
  g.seg->last_key = k;
  return k;
}

bool key_ready() {
  open();
  handle_resize();
  if (g.seg->key_count > 0) return true;
  pump(0);
  return g.seg->key_count > 0;
}

void clear_keys() { open(); segment::queue_clear(g.seg); }

void stuff_keys(std::string_view codes) {
  open();
  for (unsigned char c : codes) segment::queue_push(g.seg, c);
}

int last_key() { open(); return g.seg->last_key; }

void wait_for_input(int timeout_ms) {
  open();
  if (timeout_ms <= 0) { pump(0, false); return; }
  if (g.input_ended || g.seg->key_count + 8 >= segment::kKeyQueue) {
    // Nothing more can be read: only the time passes.
    struct timespec t = {timeout_ms / 1000, (timeout_ms % 1000) * 1000000L};
    while (nanosleep(&t, &t) != 0 && errno == EINTR) handle_resize();
    return;
  }
  pump(timeout_ms, false);  // the program's own flushes draw the blink phase of their time
  handle_resize();
}

bool take_key(uint8_t code) {
  open();
  segment::Segment* s = g.seg;
  int count = s->key_count;
  for (int i = 0; i < count; ++i) {
    int at = (s->key_head + i) % segment::kKeyQueue;
    uint8_t k = s->keys[at];
    if (k == 0) { ++i; continue; }  // an extended key: 0 and its scan code
    if (k != code) continue;
    // Close the gap: the later keys move up one place.
    for (int j = i; j + 1 < count; ++j)
      s->keys[(s->key_head + j) % segment::kKeyQueue] = s->keys[(s->key_head + j + 1) % segment::kKeyQueue];
    --s->key_count;
    return true;
  }
  return false;
}

void set_break_watch(bool on) { g.break_watch = on; }

void set_break_handler(void (*handler)()) { g.break_handler = handler; }

}  // namespace console
