// Child processes: vfork and exec (the child reports a program that could
// not be started), then wait. The caller's output is flushed first so that
// the child's lands after it, and the console gets the file its children
// attach to. Every child ends with its parent: it gets SIGHUP when the
// parent is gone, as from a terminal that hung up.
#include "common/console/process.h"

#include <pthread.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

#include "common/console/console.h"
#include "common/segment/segment.h"

extern char** environ;

namespace process {
namespace {

volatile sig_atomic_t g_child = 0;

// What the child of vfork reads and writes: it shares this program's
// memory until it calls exec, so it touches only these and makes only
// system calls.
struct Start {
  const char* program;
  char* const* argv;
  const char* cwd;  // null: stay
  pid_t parent;
  sigset_t mask;    // the parent's signal mask, for the child
  volatile int error;
};

constexpr int kDefaultSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGPIPE,
                                   SIGSEGV, SIGABRT, SIGBUS, SIGFPE, SIGWINCH};

[[noreturn]] void start_child(Start* s) {
  prctl(PR_SET_PDEATHSIG, SIGHUP);
  // The parent may have been killed before the line above.
  if (getppid() != s->parent) _exit(127);
  struct sigaction dfl = {};
  dfl.sa_handler = SIG_DFL;
  sigemptyset(&dfl.sa_mask);
  for (int sig : kDefaultSignals) sigaction(sig, &dfl, nullptr);
  sigprocmask(SIG_SETMASK, &s->mask, nullptr);
  if (s->cwd && chdir(s->cwd) != 0) {
    s->error = errno;
    _exit(127);
  }
  execve(s->program, s->argv, environ);
  s->error = errno ? errno : ENOEXEC;
  _exit(127);
}

// The child is made here, in a frame of its own that holds no object:
// until it calls exec it runs on this program's stack.
__attribute__((noinline)) pid_t spawn(Start* s) {
  pid_t pid = vfork();
  if (pid == 0) start_child(s);
  return pid;
}

}  // namespace

int running_child() { return g_child; }

int run(const std::string& program, const std::vector<std::string>& args, const std::string& cwd) {
  console::flush();
  segment::share();  // the child attaches to this console: it needs its file now
  std::vector<char*> argv;
  argv.reserve(args.size() + 2);
  argv.push_back(const_cast<char*>(program.c_str()));
  for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);

  Start start{program.c_str(), argv.data(), cwd.empty() ? nullptr : cwd.c_str(), getpid(), {}, 0};
  // No handler of this program may run in the child while it shares the
  // memory: every signal waits until the child has its own program.
  sigset_t all;
  sigfillset(&all);
  pthread_sigmask(SIG_SETMASK, &all, &start.mask);
  pid_t pid = spawn(&start);
  // Known before any signal comes in: a handler ends this child first.
  if (pid > 0 && start.error == 0) g_child = pid;
  pthread_sigmask(SIG_SETMASK, &start.mask, nullptr);
  if (pid < 0) return -1;
  if (start.error != 0) {
    while (waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
    }
    return -1;
  }

  int status = 0;
  while (waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) { g_child = 0; return -1; }
  }
  g_child = 0;
  // The child wrote the segment as it liked: its fields are checked again.
  segment::keep_in_bounds(segment::get());
  // A child ended by the break key or a signal may have left the cursor
  // hidden (the viewers hide it); the pack's programs always show it.
  bool ended_normally = WIFEXITED(status) && WEXITSTATUS(status) != 255;
  if (!ended_normally) console::set_cursor_visible(true);
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
  return -1;
}

}  // namespace process
