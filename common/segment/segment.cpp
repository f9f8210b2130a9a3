// Console segment: shared memory of the first program, given a file (in a
// directory of its own under the runtime directory) when its first child
// is about to start, and attached to by every program below it.
#include "common/segment/segment.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <new>

#include "common/segment/colour_state.h"

namespace segment {
namespace {

constexpr char kDirPattern[] = "pack-console-XXXXXX";
constexpr char kFileName[] = "console";
constexpr std::size_t kPathRoom = 512;

Segment* g_segment = nullptr;
bool g_created = false;       // this process made the segment (whoever asked first)
bool g_has_file = false;      // children can attach to it
bool g_share_failed = false;  // tried once: the children keep consoles of their own
pid_t g_own_pid = 0;          // the process whose directory and file these are
char g_own_dir[kPathRoom] = {};
char g_own_path[kPathRoom] = {};
char g_note[kPathRoom + 160] = {};

// The segment attached to: the program that made it, and where it lies.
pid_t g_creator = 0;
pid_t g_parent_at_start = 0;
int g_creator_fd = -1;
char g_attached_path[kPathRoom] = {};

void say(char* out, std::size_t size, const char* format, ...) __attribute__((format(printf, 3, 4)));
void say(char* out, std::size_t size, const char* format, ...) {
  if (!out || size == 0) return;
  va_list args;
  va_start(args, format);
  std::vsnprintf(out, size, format, args);
  va_end(args);
}

void init(Segment* s) {
  std::memset(static_cast<void*>(s), 0, sizeof *s);
  s->magic = kMagic;
  s->version = kVersion;
  s->owner = getpid();
  new (&s->model) screen::Model();
  s->term_row = s->term_col = s->term_attr = -1;
  s->tails_erased = 0;
  s->drive = 0;  // unknown until dospath adopts the host directory
}

// A new file of the segment's size, mode 0600, never one that was there
// (nor a link planted at its name). Its blocks are reserved now, so that a
// full file system fails here and not with SIGBUS at the first write.
int create_file(const char* path, int* error) {
  int fd = open(path, O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) { *error = errno; return -1; }
  int err = fchmod(fd, 0600) == 0 ? 0 : errno;  // whatever the umask
  if (err == 0) err = posix_fallocate(fd, 0, sizeof(Segment));
  if (err != 0) {
    close(fd);
    unlink(path);
    *error = err;
    return -1;
  }
  return fd;
}

// Where the segment's directory goes: the user's runtime directory, else
// TMPDIR, else /tmp; the first that is there to write in.
const char* base_dir() {
  for (const char* name : {"XDG_RUNTIME_DIR", "TMPDIR"}) {
    const char* dir = std::getenv(name);
    if (dir && dir[0] == '/' && std::strlen(dir) + sizeof kDirPattern + sizeof kFileName + 2 < kPathRoom &&
        access(dir, W_OK | X_OK) == 0)
      return dir;
  }
  return "/tmp";
}

bool well_formed_dir(std::string_view dir) {
  // "\" or "\NAME\NAME": the form the interpreter keeps. Anything else
  // could name a place outside the drive.
  if (dir.empty()) return true;  // never set
  if (dir[0] != '\\') return false;
  std::size_t part = 1;
  for (std::size_t i = 1; i <= dir.size(); ++i) {
    if (i < dir.size() && dir[i] == '/') return false;
    if (i == dir.size() || dir[i] == '\\') {
      std::string_view name = dir.substr(part, i - part);
      if (name == "." || name == "..") return false;
      part = i + 1;
    }
  }
  return true;
}

void keep_bool(bool& b) {
  // Another process may have left any byte there.
  unsigned char byte;
  std::memcpy(&byte, &b, 1);
  byte = byte != 0;
  std::memcpy(&b, &byte, 1);
}

template <typename T>
void keep_within(T& v, T low, T high, T otherwise) {
  if (v < low || v > high) v = otherwise;
}

void forget_share() {
  if (g_own_path[0]) unlink(g_own_path);
  if (g_own_dir[0]) rmdir(g_own_dir);
  g_own_path[0] = '\0';
  g_own_dir[0] = '\0';
}

bool share_failed(const char* what, const char* where, int error) {
  forget_share();
  unsetenv("PACK_CONSOLE");
  g_share_failed = true;
  say(g_note, sizeof g_note,
      "Note: the console could not be shared (%s in %s: %s); each program started keeps a screen of its own.\n",
      what, where, std::strerror(error));
  // On a terminal the note waits for the normal screen (see console.cpp).
  if (!isatty(2)) {
    ssize_t ignored = write(2, g_note, std::strlen(g_note));
    (void)ignored;
  }
  return false;
}

void watch_creator(Segment* s, const char* path) {
  g_creator = s->owner;
  g_parent_at_start = getppid();
#ifdef SYS_pidfd_open
  g_creator_fd = static_cast<int>(syscall(SYS_pidfd_open, g_creator, 0));  // close-on-exec already
#endif
  say(g_attached_path, sizeof g_attached_path, "%s", path);
}

}  // namespace

Segment* create_at(const char* path) {
  int error = 0;
  int fd = create_file(path, &error);
  if (fd < 0) return nullptr;
  void* p = mmap(nullptr, sizeof(Segment), PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
  close(fd);
  if (p == MAP_FAILED) { unlink(path); return nullptr; }
  Segment* s = static_cast<Segment*>(p);
  init(s);
  return s;
}

Segment* attach_at(const char* path, char* why, std::size_t why_size) {
  say(why, why_size, "%s", "");
  // O_NONBLOCK: a FIFO planted at the name must not stop the program.
  int fd = open(path, O_RDWR | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  if (fd < 0) {
    if (errno != ENOENT) say(why, why_size, "it cannot be opened: %s", std::strerror(errno));
    return nullptr;
  }
  struct stat st;
  const char* wrong = nullptr;
  char detail[96] = "";
  if (fstat(fd, &st) != 0) {
    wrong = "it cannot be examined";
  } else if (!S_ISREG(st.st_mode)) {
    wrong = "it is not a plain file";
  } else if (st.st_uid != geteuid()) {
    wrong = "it belongs to another user";
    say(detail, sizeof detail, " (user %u, not %u)", unsigned(st.st_uid), unsigned(geteuid()));
  } else if ((st.st_mode & 07777) != 0600) {
    wrong = "others may use it";
    say(detail, sizeof detail, " (mode %04o, not 0600)", unsigned(st.st_mode & 07777));
  } else if (st.st_size != static_cast<off_t>(sizeof(Segment))) {
    wrong = "it is not a console segment of this version";
    say(detail, sizeof detail, " (%lld bytes, not %zu)", static_cast<long long>(st.st_size), sizeof(Segment));
  }
  if (wrong) {
    close(fd);
    say(why, why_size, "%s%s", wrong, detail);
    return nullptr;
  }
  void* p = mmap(nullptr, sizeof(Segment), PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
  close(fd);
  if (p == MAP_FAILED) { say(why, why_size, "it cannot be mapped: %s", std::strerror(errno)); return nullptr; }
  Segment* s = static_cast<Segment*>(p);
  if (s->magic != kMagic || s->version != kVersion || s->owner <= 0) {
    munmap(s, sizeof(Segment));
    say(why, why_size, "%s", "it is not a console segment of this version");
    return nullptr;
  }
  // A segment left by a program that died is not ours to share.
  if (kill(s->owner, 0) != 0 && errno == ESRCH) {
    munmap(s, sizeof(Segment));
    return nullptr;
  }
  keep_in_bounds(s);
  return s;
}

Segment* get(bool* created) {
  if (g_segment) { if (created) *created = g_created; return g_segment; }
  const char* env = std::getenv("PACK_CONSOLE");
  if (env && *env) {
    char why[200];
    g_segment = attach_at(env, why, sizeof why);
    if (g_segment) {
      g_has_file = true;
      watch_creator(g_segment, env);
      if (created) *created = false;
      return g_segment;
    }
    if (why[0]) std::fprintf(stderr, "PACK_CONSOLE=%s refused: %s. This program keeps a console of its own.\n", env, why);
    unsetenv("PACK_CONSOLE");
  }
  // The first program: plain shared memory until a child needs a file.
  void* p = mmap(nullptr, sizeof(Segment), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
  if (p == MAP_FAILED) {
    std::fprintf(stderr, "No memory for the console: %s\n", std::strerror(errno));
    std::exit(255);
  }
  g_segment = static_cast<Segment*>(p);
  init(g_segment);
  g_created = true;
  g_own_pid = getpid();
  if (created) *created = true;
  return g_segment;
}

bool share() {
  if (!g_segment) get();
  if (g_has_file) return true;
  if (g_share_failed) return false;
  const char* base = base_dir();
  say(g_own_dir, sizeof g_own_dir, "%s/%s", base, kDirPattern);
  if (!mkdtemp(g_own_dir)) {
    int error = errno;
    g_own_dir[0] = '\0';
    return share_failed("no directory for it", base, error);
  }
  say(g_own_path, sizeof g_own_path, "%s/%s", g_own_dir, kFileName);
  int error = 0;
  int fd = create_file(g_own_path, &error);
  if (fd < 0) return share_failed("no room for it", base, error);
  // The file takes what the memory holds, then takes its place: every
  // pointer into the segment stays good.
  const char* from = reinterpret_cast<const char*>(g_segment);
  for (std::size_t done = 0; done < sizeof(Segment);) {
    ssize_t w = pwrite(fd, from + done, sizeof(Segment) - done, static_cast<off_t>(done));
    if (w < 0 && errno == EINTR) continue;
    if (w <= 0) {
      error = w < 0 ? errno : ENOSPC;
      close(fd);
      return share_failed("no room for it", base, error);
    }
    done += static_cast<std::size_t>(w);
  }
  void* p = mmap(g_segment, sizeof(Segment), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_FIXED, fd, 0);
  error = errno;
  close(fd);
  if (p == MAP_FAILED) return share_failed("it cannot be mapped", base, error);
  setenv("PACK_CONSOLE", g_own_path, 1);
  std::atexit(remove_own);
  g_has_file = true;
  return true;
}

const char* note() { return g_note; }

void remove_own() {
  if (getpid() != g_own_pid) return;  // a forked copy leaves them to their maker
  if (g_own_path[0]) unlink(g_own_path);
  if (g_own_dir[0]) rmdir(g_own_dir);
  g_own_path[0] = g_own_dir[0] = '\0';  // once is enough
}

const char* own_path() { return g_own_path; }

void keep_cursor_and_queue_in_bounds(Segment* s) {
  screen::Model& m = s->model;
  keep_within(m.row, 0, screen::kRows - 1, 0);
  keep_within(m.col, 0, screen::kCols - 1, 0);
  keep_bool(m.wrap);
  keep_within(s->last_key, 0, 255, 0);
  if (s->key_head >= kKeyQueue) s->key_head = static_cast<uint16_t>(s->key_head % kKeyQueue);
  if (s->key_count > kKeyQueue) s->key_count = 0;  // nothing sensible is queued
}

void keep_in_bounds(Segment* s) {
  keep_cursor_and_queue_in_bounds(s);
  screen::Model& m = s->model;
  keep_within(m.saved_row, 0, screen::kRows - 1, 0);
  keep_within(m.saved_col, 0, screen::kCols - 1, 0);
  keep_within(s->term_row, -1, screen::kRows - 1, -1);
  keep_within(s->term_col, -1, screen::kCols - 1, -1);
  keep_within(s->term_attr, -1, terminal::kLargestColourState, -1);
  s->tails_erased &= (1u << screen::kRows) - 1;
  if (s->drive != 0 && (s->drive < 'A' || s->drive > 'Z')) s->drive = 0;
  for (auto& dir : s->dirs) {
    dir[kDirLength - 1] = '\0';
    if (!well_formed_dir(dir)) std::strcpy(dir, "\\");
  }
  s->caps.version[sizeof s->caps.version - 1] = '\0';
  pixel::keep_in_bounds(s->pixel);
  if (s->saved.undo_length > terminal::kUndoBytes) s->saved.undo_length = 0;
  if (s->saved.termios_fd > 1) s->saved.termios_fd = 0;
}

std::string_view current_dir(const Segment* s, char drive) {
  if (drive < 'A' || drive > 'Z') return "\\";
  const char* slot = s->dirs[drive - 'A'];
  std::string_view dir(slot, strnlen(slot, kDirLength));
  if (dir.size() == kDirLength || !well_formed_dir(dir)) return "\\";
  return dir;
}

bool creator_gone() {
  if (g_created || g_creator <= 0) return false;
  int saved_errno = errno;
  bool gone = false;
  if (g_creator_fd >= 0) {
    struct pollfd p = {g_creator_fd, POLLIN, 0};
    gone = poll(&p, 1, 0) > 0;
  }
  // The creator was the parent, and this process was handed to another.
  if (!gone && g_creator == g_parent_at_start && getppid() != g_parent_at_start) gone = true;
  if (!gone && kill(g_creator, 0) != 0 && errno == ESRCH) gone = true;
  errno = saved_errno;
  return gone;
}

int creator_fd() { return g_created ? -1 : g_creator_fd; }

void remove_abandoned() {
  if (g_created || !g_attached_path[0]) return;
  unlink(g_attached_path);
  char dir[kPathRoom];
  std::memcpy(dir, g_attached_path, sizeof dir);
  char* slash = std::strrchr(dir, '/');
  if (!slash || slash == dir) return;
  *slash = '\0';
  // Only a directory of the segment's own, as share() makes them.
  const char* name = std::strrchr(dir, '/');
  name = name ? name + 1 : dir;
  if (std::strncmp(name, kDirPattern, sizeof kDirPattern - 7) == 0) rmdir(dir);
}

bool queue_push(Segment* s, uint8_t code) {
  keep_cursor_and_queue_in_bounds(s);
  if (s->key_count >= kKeyQueue) return false;
  s->keys[(s->key_head + s->key_count) % kKeyQueue] = code;
  ++s->key_count;
  return true;
}

int queue_pop(Segment* s) {
  keep_cursor_and_queue_in_bounds(s);
  if (s->key_count == 0) return -1;
  int code = s->keys[s->key_head];
  s->key_head = static_cast<uint16_t>((s->key_head + 1) % kKeyQueue);
  --s->key_count;
  return code;
}

void queue_clear(Segment* s) { s->key_head = s->key_count = 0; }

}  // namespace segment
