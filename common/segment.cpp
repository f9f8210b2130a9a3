// Console segment: a file under the runtime directory, mapped shared.
#include "segment.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

namespace segment {
namespace {

Segment* g_segment = nullptr;
bool g_created = false;  // this process made the segment (whoever asked first)
char g_own_path[256] = {};

Segment* map_file(int fd) {
  void* p = mmap(nullptr, sizeof(Segment), PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
  close(fd);
  return p == MAP_FAILED ? nullptr : static_cast<Segment*>(p);
}

void init(Segment* s) {
  std::memset(static_cast<void*>(s), 0, sizeof *s);
  s->magic = kMagic;
  s->version = kVersion;
  s->owner = getpid();
  new (&s->model) screen::Model();
  s->term_row = s->term_col = s->term_attr = -1;
  s->drive = 0;  // unknown until dospath adopts the host directory
}

}  // namespace

Segment* create_at(const char* path) {
  int fd = open(path, O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd < 0) return nullptr;
  if (ftruncate(fd, sizeof(Segment)) != 0) { close(fd); return nullptr; }
  Segment* s = map_file(fd);
  if (s) init(s);
  return s;
}

Segment* attach_at(const char* path) {
  int fd = open(path, O_RDWR | O_CLOEXEC);
  if (fd < 0) return nullptr;
  struct stat st;
  if (fstat(fd, &st) != 0 || st.st_size != static_cast<off_t>(sizeof(Segment))) { close(fd); return nullptr; }
  Segment* s = map_file(fd);
  if (!s) return nullptr;
  // A segment left by a program that died is not ours to share.
  if (s->magic != kMagic || s->version != kVersion ||
      (s->owner > 0 && kill(s->owner, 0) != 0 && errno == ESRCH)) {
    munmap(s, sizeof(Segment));
    return nullptr;
  }
  return s;
}

Segment* get(bool* created) {
  if (g_segment) { if (created) *created = g_created; return g_segment; }
  const char* env = std::getenv("PACK_CONSOLE");
  if (env && *env) {
    g_segment = attach_at(env);
    if (g_segment) { if (created) *created = g_created; return g_segment; }
  }
  const char* dir = std::getenv("XDG_RUNTIME_DIR");
  if (!dir || access(dir, W_OK) != 0) dir = "/tmp";
  std::snprintf(g_own_path, sizeof g_own_path, "%s/pack-console-%d", dir, int(getpid()));
  g_segment = create_at(g_own_path);
  if (!g_segment) {
    // No file to share: a private segment still gives a working console.
    g_own_path[0] = '\0';
    void* p = mmap(nullptr, sizeof(Segment), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
    if (p == MAP_FAILED) std::abort();
    g_segment = static_cast<Segment*>(p);
    init(g_segment);
    unsetenv("PACK_CONSOLE");
  } else {
    setenv("PACK_CONSOLE", g_own_path, 1);
    std::atexit(remove_own);
  }
  g_created = true;
  if (created) *created = true;
  return g_segment;
}

void remove_own() {
  if (g_own_path[0]) unlink(g_own_path);
}

const char* own_path() { return g_own_path; }

bool queue_push(Segment* s, uint8_t code) {
  if (s->key_count >= kKeyQueue) return false;
  s->keys[(s->key_head + s->key_count) % kKeyQueue] = code;
  ++s->key_count;
  return true;
}

int queue_pop(Segment* s) {
  if (s->key_count == 0) return -1;
  int code = s->keys[s->key_head];
  s->key_head = static_cast<uint16_t>((s->key_head + 1) % kKeyQueue);
  --s->key_count;
  return code;
}

void queue_clear(Segment* s) { s->key_head = s->key_count = 0; }

}  // namespace segment
