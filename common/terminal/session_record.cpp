// The recording: one line of JSON per write to the terminal, appended with
// one write(2) each, so that the programs of a run (one at a time, but each
// with a file of its own open) never mix their lines.
#include "common/terminal/session_record.h"

#include <fcntl.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace record {
namespace {

constexpr const char* kStartVar = "PACK_RECORD_START";  // start of the run, CLOCK_MONOTONIC ns

int g_fd = -2;            // -2 not opened yet, -1 not recording
long long g_start_ns = 0;
char g_carry[4];          // the first bytes of a UTF-8 character cut at a write's end
std::size_t g_carried = 0;

long long now_ns() {
  struct timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return static_cast<long long>(t.tv_sec) * 1000000000LL + t.tv_nsec;
}

void write_line(const std::string& line) {
  const char* p = line.data();
  std::size_t n = line.size();
  while (n > 0) {
    ssize_t w = ::write(g_fd, p, n);
    if (w < 0 && errno == EINTR) continue;
    if (w <= 0) return;  // a full disk: the recording ends short, the run goes on
    p += w;
    n -= static_cast<std::size_t>(w);
  }
}

void append_event(const char* bytes, std::size_t size) {
  char head[64];
  const long long ns = now_ns() - g_start_ns;
  std::snprintf(head, sizeof head, "[%lld.%06lld, \"o\", \"", ns / 1000000000LL, (ns % 1000000000LL) / 1000);
  std::string line = head;
  for (std::size_t i = 0; i < size; ++i) {
    const unsigned char c = static_cast<unsigned char>(bytes[i]);
    if (c == '"' || c == '\\') {
      line += '\\';
      line += static_cast<char>(c);
    } else if (c < 0x20 || c == 0x7F) {
      char esc[8];
      std::snprintf(esc, sizeof esc, "\\u%04x", c);
      line += esc;
    } else {
      line += static_cast<char>(c);
    }
  }
  line += "\"]\n";
  write_line(line);
}

// Length of the unfinished UTF-8 character at the end of `bytes`, if any.
std::size_t unfinished_tail(const char* bytes, std::size_t size) {
  for (std::size_t back = 1; back <= 3 && back <= size; ++back) {
    const unsigned char c = static_cast<unsigned char>(bytes[size - back]);
    if ((c & 0xC0) == 0x80) continue;  // a continuation byte: look further back
    const std::size_t need = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1;
    return need > back ? back : 0;
  }
  return 0;
}

void open_for_this_program() {
  g_fd = -1;
  const char* path = std::getenv("PACK_RECORD");
  const char* start = std::getenv(kStartVar);
  if (!path || !*path || !start || !*start) return;
  g_start_ns = std::atoll(start);
  g_fd = ::open(path, O_WRONLY | O_APPEND | O_NOFOLLOW | O_CLOEXEC);
}

}  // namespace

void start_if_asked() {
  const char* path = std::getenv("PACK_RECORD");
  if (!path || !*path || std::getenv(kStartVar)) return;
  int fd = ::open(path, O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0644);
  if (fd < 0) {
    std::fprintf(stderr, "PACK_RECORD: cannot write %s (%s); not recording\r\n", path, std::strerror(errno));
    unsetenv("PACK_RECORD");
    return;
  }
  char header[160];
  int n = std::snprintf(header, sizeof header,
                        "{\"version\": 2, \"width\": 80, \"height\": 25, \"timestamp\": %lld, "
                        "\"env\": {\"TERM\": \"xterm-256color\"}}\n",
                        static_cast<long long>(time(nullptr)));
  g_fd = fd;
  write_line(std::string(header, static_cast<std::size_t>(n)));
  g_start_ns = now_ns();
  char start[32];
  std::snprintf(start, sizeof start, "%lld", g_start_ns);
  setenv(kStartVar, start, 1);
  // What is recorded is what the user sees: text, at the corner, in 80x25.
  setenv("PACK_SCREEN", "text", 1);
  setenv("PACK_ALIGN", "topleft", 1);
  setenv("PACK_GRAPHICS", "symbols", 1);
  // The replay starts on a clear screen of the recording's size.
  append_event("\x1b[0m\x1b[H\x1b[2J", 11);
}

void output(const char* bytes, std::size_t size) {
  if (g_fd == -2) open_for_this_program();
  if (g_fd < 0 || size == 0) return;
  std::string joined;
  if (g_carried) {
    joined.assign(g_carry, g_carried);
    joined.append(bytes, size);
    bytes = joined.data();
    size = joined.size();
    g_carried = 0;
  }
  const std::size_t tail = unfinished_tail(bytes, size);
  if (tail) {
    std::memcpy(g_carry, bytes + size - tail, tail);
    g_carried = tail;
    size -= tail;
  }
  if (size) append_event(bytes, size);
}

}  // namespace record
