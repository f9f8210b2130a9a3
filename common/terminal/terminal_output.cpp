// One writer thread per program, started with the first buffer written
// behind and every signal blocked (handlers run on the program's own
// threads). Its lock and conditions live in storage that is never torn
// down: the thread may still wait on them while the program exits. A
// program that cannot start a thread (a limit on threads or on memory)
// writes every buffer itself, as it is handed over.
#include "common/terminal/terminal_output.h"

#include <pthread.h>
#include <signal.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <mutex>
#include <new>

namespace terminal {
namespace {

struct Behind {
  std::mutex lock;
  std::condition_variable posted, written;
  int fd = -1;
  const char* data = nullptr;
  std::size_t length = 0;
  bool tried = false, running = false;
};

alignas(Behind) unsigned char g_behind_store[sizeof(Behind)];
Behind* g_behind = nullptr;
// Set while a buffer is handed over and not yet written (read by handlers).
std::atomic<bool> g_in_flight{false};

void* writer_loop(void* arg) {
  Behind* b = static_cast<Behind*>(arg);
  std::unique_lock<std::mutex> hold(b->lock);
  for (;;) {
    b->posted.wait(hold, [b] { return b->data != nullptr; });
    const int fd = b->fd;
    const char* data = b->data;
    const std::size_t length = b->length;
    hold.unlock();
    write_all(fd, data, length);
    hold.lock();
    b->data = nullptr;
    g_in_flight.store(false, std::memory_order_release);
    b->written.notify_all();
  }
}

// The writer thread's side, or null when there is no thread to write behind.
Behind* behind() {
  if (!g_behind) g_behind = new (g_behind_store) Behind;
  Behind& b = *g_behind;
  if (!b.tried) {
    b.tried = true;
    sigset_t all, was;
    sigfillset(&all);
    pthread_sigmask(SIG_BLOCK, &all, &was);
    // POSIX threads as they are (std::thread would bring the C++ run-time's
    // thread and error machinery into every small program's start).
    pthread_t thread;
    pthread_attr_t attr;
    if (pthread_attr_init(&attr) == 0) {
      pthread_attr_setdetachstate(&attr, PTHREAD_CREATE_DETACHED);
      b.running = pthread_create(&thread, &attr, writer_loop, &b) == 0;
      pthread_attr_destroy(&attr);
    }
    pthread_sigmask(SIG_SETMASK, &was, nullptr);
  }
  return b.running ? &b : nullptr;
}

}  // namespace

void write_all(int fd, const char* p, std::size_t n) {
  while (n > 0) {
    ssize_t w = ::write(fd, p, n);
    if (w < 0) {
      if (errno == EINTR) continue;
      return;  // a terminal that went away: output is lost, the program goes on
    }
    p += w;
    n -= static_cast<std::size_t>(w);
  }
}

void write_behind(int fd, const char* data, std::size_t n) {
  if (n == 0) return;
  Behind* behind_thread = behind();
  if (!behind_thread) {
    write_all(fd, data, n);
    return;
  }
  Behind& b = *behind_thread;
  std::unique_lock<std::mutex> hold(b.lock);
  b.written.wait(hold, [&b] { return b.data == nullptr; });
  b.fd = fd;
  b.data = data;
  b.length = n;
  g_in_flight.store(true, std::memory_order_release);
  b.posted.notify_one();
}

void wait_for_output() {
  if (!g_behind || !g_in_flight.load(std::memory_order_acquire)) return;
  std::unique_lock<std::mutex> hold(g_behind->lock);
  g_behind->written.wait(hold, [] { return g_behind->data == nullptr; });
}

void wait_for_output_in_handler(int ms) {
  const struct timespec one_ms = {0, 1000000};
  for (int i = 0; i < ms && g_in_flight.load(std::memory_order_acquire); ++i) nanosleep(&one_ms, nullptr);
}

}  // namespace terminal
