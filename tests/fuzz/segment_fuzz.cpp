// Fuzz target: the console attached to a segment of random bytes, and
// written by "another process" between its operations. The first 8 bytes
// seed the random filling of the whole segment (its header kept right or
// not by the first of them); the rest is a script of console operations
// and of writes into the segment behind the console's back.
// Checked: attaching refuses a wrong header and accepts a right one with
// every field in bounds; after each console operation the cursor is on
// the screen and the queue in range; the current directory never leads
// out of the drive; keep_in_bounds leaves every field in range; giving
// the terminal back from random saved state stays within its bytes.
// The console's output goes to /dev/null, its input is /dev/null.
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "common/console/console.h"
#include "common/dos/dospath.h"
#include "fuzz_check.h"
#include "common/segment/segment.h"
#include "common/terminal/colour_change.h"
#include "common/terminal/terminal_setup.h"

namespace {

using screen::kCols;
using screen::kRows;

segment::Segment* g_view = nullptr;  // the file's second mapping: "another process"
std::string g_path, g_root;

class Script {
 public:
  Script(const uint8_t* data, std::size_t size) : p_(data), end_(data + size) {}
  bool more() const { return p_ < end_; }
  uint8_t byte() { return p_ < end_ ? *p_++ : 0; }
  int32_t word() {
    uint32_t v = 0;
    for (int i = 0; i < 4; ++i) v = v << 8 | byte();
    return static_cast<int32_t>(v);
  }
  std::string_view bytes(std::size_t n) {
    std::size_t left = static_cast<std::size_t>(end_ - p_);
    if (n > left) n = left;
    std::string_view out(reinterpret_cast<const char*>(p_), n);
    p_ += n;
    return out;
  }

 private:
  const uint8_t* p_;
  const uint8_t* end_;
};

FUZZ_UNTRACED void fill_random(uint64_t seed) {
  auto* bytes = reinterpret_cast<uint8_t*>(g_view);
  uint64_t x = seed * 0x9E3779B97F4A7C15ull + 1;
  for (std::size_t i = 0; i < sizeof(segment::Segment); ++i) {
    x ^= x << 13;
    x ^= x >> 7;
    x ^= x << 17;
    bytes[i] = static_cast<uint8_t>(x);
  }
}

FUZZ_UNTRACED void check_live_fields() {
  const segment::Segment* s = g_view;
  FUZZ_CHECK(s->model.row >= 0 && s->model.row < kRows && s->model.col >= 0 && s->model.col < kCols,
             "cursor off the screen after a console operation");
  FUZZ_CHECK(s->key_head < segment::kKeyQueue && s->key_count <= segment::kKeyQueue, "key queue out of range");
}

FUZZ_UNTRACED void check_all_fields() {
  check_live_fields();
  const segment::Segment* s = g_view;
  FUZZ_CHECK(s->model.saved_row >= 0 && s->model.saved_row < kRows && s->model.saved_col >= 0 &&
                 s->model.saved_col < kCols,
             "saved cursor off the screen");
  unsigned char wrap;
  std::memcpy(&wrap, &s->model.wrap, 1);
  FUZZ_CHECK(wrap <= 1, "wrap flag neither true nor false");
  FUZZ_CHECK(s->term_row >= -1 && s->term_row < kRows && s->term_col >= -1 && s->term_col < kCols,
             "terminal cursor out of range");
  FUZZ_CHECK(s->term_attr >= -1 && s->term_attr <= terminal::kLargestColourState, "terminal colours out of range");
  FUZZ_CHECK(s->last_key >= 0 && s->last_key <= 255, "last key out of range");
  FUZZ_CHECK(s->drive == 0 || (s->drive >= 'A' && s->drive <= 'Z'), "drive out of range");
  for (char d = 'A'; d <= 'Z'; ++d) {
    const char* dir = s->dirs[d - 'A'];
    FUZZ_CHECK(std::memchr(dir, 0, segment::kDirLength) != nullptr, "a directory without its end");
    FUZZ_CHECK(segment::current_dir(s, d) == std::string_view(dir), "a directory kept in bounds is refused");
  }
  FUZZ_CHECK(std::memchr(s->caps.version, 0, sizeof s->caps.version) != nullptr, "terminal version without its end");
  FUZZ_CHECK(s->saved.undo_length <= terminal::kUndoBytes, "undo length out of range");
  FUZZ_CHECK(s->saved.termios_fd <= 1, "saved terminal descriptor out of range");
}

FUZZ_UNTRACED void check_inside_drive() {
  std::string here = dos::current_host_dir();
  FUZZ_CHECK(here.empty() || here == g_root || here.compare(0, g_root.size() + 1, g_root + "/") == 0,
             "the current directory leads out of the drive");
  FUZZ_CHECK(here.find("/../") == std::string::npos && here.find("/..", here.size() >= 3 ? here.size() - 3 : 0) ==
                                                            std::string::npos,
             "the current directory climbs out");
}

// One field of the segment set to a value of the script's choosing.
void poke_field(Script& in) {
  segment::Segment* s = g_view;
  int32_t v = in.word();
  switch (in.byte() % 11) {
    case 0: s->model.row = v; break;
    case 1: s->model.col = v; break;
    case 2: s->model.saved_row = v; break;
    case 3: s->model.saved_col = v; break;
    case 4: s->term_row = v; break;
    case 5: s->term_col = v; break;
    case 6: s->term_attr = v; break;
    case 7: s->last_key = v; break;
    case 8: s->key_head = static_cast<uint16_t>(v); break;
    case 9: s->key_count = static_cast<uint16_t>(v); break;
    default: s->drive = static_cast<char>(v); break;
  }
}

}  // namespace

static void remove_files() {
  unlink(g_path.c_str());
  rmdir((g_root + "/SUB").c_str());
  rmdir(g_root.c_str());
  rmdir(g_root.substr(0, g_root.size() - 2).c_str());
}

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  char tmpl[] = "/tmp/pack-segment-fuzz-XXXXXX";
  if (!mkdtemp(tmpl)) std::abort();
  std::string base = tmpl;
  g_root = base + "/c";
  mkdir(g_root.c_str(), 0700);
  mkdir((g_root + "/SUB").c_str(), 0700);
  g_path = base + "/console";
  g_view = segment::create_at(g_path.c_str());
  if (!g_view) std::abort();
  setenv("PACK_CONSOLE", g_path.c_str(), 1);
  setenv("DOS_DRIVE_C", g_root.c_str(), 1);
  int null = open("/dev/null", O_RDWR);
  dup2(null, 0);
  dup2(null, 1);
  close(null);
  std::atexit(remove_files);
  console::open();
  FUZZ_CHECK(!console::is_owner(), "the console did not attach to the segment");
  console::set_break_watch(false);  // a break key ends the input, not the fuzzer
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  Script in(data, size);
  uint64_t seed = 0;
  for (int i = 0; i < 8; ++i) seed = seed << 8 | in.byte();
  fill_random(seed);
  const bool right_header = (seed & 1) != 0;
  if (right_header) {
    g_view->magic = segment::kMagic;
    g_view->version = segment::kVersion;
    g_view->owner = getpid();
  }

  // Attaching from the file as another program would.
  segment::Segment* attached = segment::attach_at(g_path.c_str());
  if (right_header) {
    FUZZ_CHECK(attached != nullptr, "a segment with a right header refused");
    check_all_fields();  // attaching brought them into bounds
  } else if (g_view->magic != segment::kMagic || g_view->version != segment::kVersion) {
    FUZZ_CHECK(attached == nullptr, "a segment with a wrong header accepted");
  }
  if (attached) munmap(attached, sizeof(segment::Segment));

  while (in.more()) {
    uint8_t op = in.byte();
    switch (op % 16) {
      case 0: {  // a byte anywhere, behind the console's back
        std::size_t at = (static_cast<std::size_t>(in.byte()) << 8 | in.byte()) % sizeof(segment::Segment);
        reinterpret_cast<uint8_t*>(g_view)[at] = in.byte();
        continue;
      }
      case 1: poke_field(in); continue;
      case 2: console::write(in.bytes(in.byte())); break;
      case 3: console::write_glyphs(in.bytes(in.byte() % 100)); break;
      case 4: console::goto_xy(static_cast<int8_t>(in.byte()), static_cast<int8_t>(in.byte())); break;
      case 5: {
        console::stuff_keys(in.bytes(in.byte() % 16));
        for (int i = 0; i < 4; ++i) {
          int k = console::read_key_timeout(0);
          FUZZ_CHECK(k >= -1 && k <= 255, "a key code out of range");
        }
        break;
      }
      case 6: {
        console::key_ready();
        int k = console::last_key();
        FUZZ_CHECK(k >= 0 && k <= 255, "last key out of range");
        if (op & 0x10) console::clear_keys();
        break;
      }
      case 7: console::clear(); break;
      case 8: {
        int top = static_cast<int8_t>(in.byte()), left = static_cast<int8_t>(in.byte());
        int bottom = static_cast<int8_t>(in.byte()), right = static_cast<int8_t>(in.byte());
        console::fill(top, left, bottom, right, screen::Cell{in.byte(), in.byte()});
        break;
      }
      case 9: {
        int top = in.byte() % kRows, left = in.byte() % kCols;
        int bottom = top + in.byte() % (kRows - top), right = left + in.byte() % (kCols - left);
        screen::Cell saved[kRows * kCols];
        console::save_region(top, left, bottom, right, saved);
        console::restore_region(top, left, bottom, right, saved);
        console::cell(static_cast<int8_t>(in.byte()), static_cast<int8_t>(in.byte()));
        break;
      }
      case 10: {
        console::set_attr(in.byte());
        console::set_foreground(in.byte());
        console::set_background(in.byte());
        break;
      }
      case 11: if (op & 0x10) console::repaint(); else console::flush(); break;
      case 12: {
        check_inside_drive();
        auto r = dos::resolve(op & 0x10 ? "SUB" : "..\\..\\SUB");
        if (r) {
          std::string host = dos::to_host(r->drive, r->dir);
          FUZZ_CHECK(host.empty() || host.compare(0, g_root.size(), g_root) == 0 || r->drive != 'C',
                     "a path resolves out of the drive");
        }
        continue;
      }
      case 13: {
        // Another program gives the terminal back from the saved state
        // (to /dev/null): it writes no more than the undo bytes hold.
        terminal::restore_for_gone_creator(&g_view->saved);
        continue;
      }
      case 14: segment::keep_in_bounds(g_view); check_all_fields(); continue;
      default: console::set_cursor_visible(op & 0x10); break;
    }
    check_live_fields();
  }
  return 0;
}
