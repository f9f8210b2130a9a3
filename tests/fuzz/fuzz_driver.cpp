// A mutation driver for the fuzz targets where libFuzzer is not at hand
// (GCC builds). It takes the seed files (and the files of seed
// directories), mutates them for a bounded time with a fixed random seed,
// and runs the target on each input under AddressSanitizer and UBSan; a
// few of the mutants join the pool, so that mutations stack. A fault
// (sanitizer report, abort, crash) or an input that runs longer than the
// timeout ends the run; the input is written to crash-NAME.bin or
// timeout-NAME.bin in the working directory, NAME being the program's.
//
//   DRIVER SECONDS [-dict=FILE] [-timeout=SECONDS] [-max_len=BYTES] [SEED_FILE|SEED_DIR]...
//
// SECONDS 0 runs the seeds only. Dictionaries are in libFuzzer's format:
// one "token" a line, with \\, \" and \xNN escapes.
#include <dirent.h>
#include <fcntl.h>
#include <sanitizer/common_interface_defs.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "quoted_bytes.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size);
extern "C" __attribute__((weak)) int LLVMFuzzerInitialize(int* argc, char*** argv);

namespace {

using Bytes = std::vector<uint8_t>;

// The input under test. Allocated once and never freed, so that the death
// callback and the signal handler can still write it.
Bytes& g_current = *new Bytes;
std::atomic<bool> g_running{false};
std::atomic<long> g_runs{0};
char g_crash_path[512] = "crash-input.bin";
char g_timeout_path[512] = "timeout-input.bin";

// Only async-signal-safe calls: this runs from a signal handler too.
void write_input(const char* path) {
  int fd = ::open(path, O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (fd >= 0) {
    const uint8_t* p = g_current.data();
    std::size_t left = g_current.size();
    while (left > 0) {
      ssize_t w = ::write(fd, p, left);
      if (w <= 0) break;
      p += w;
      left -= static_cast<std::size_t>(w);
    }
    ::close(fd);
  }
  const char note[] = "fuzz driver: the input is in ";
  if (::write(2, note, sizeof note - 1) < 0 || ::write(2, path, std::strlen(path)) < 0 || ::write(2, "\n", 1) < 0) {
  }
}

void on_death() {
  if (g_running) write_input(g_crash_path);
}

void on_signal(int sig) {
  on_death();
  signal(sig, SIG_DFL);
  raise(sig);
}

struct Random {
  uint64_t s;
  uint32_t next() {
    s ^= s << 13;
    s ^= s >> 7;
    s ^= s << 17;
    return static_cast<uint32_t>(s >> 11);
  }
  uint32_t below(std::size_t n) { return n ? next() % static_cast<uint32_t>(n) : 0; }
};

bool read_file(const std::string& path, Bytes& out) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return true;
}

// A seed path: a file, or a directory whose plain files are seeds.
bool add_seeds(const std::string& path, std::vector<Bytes>& seeds) {
  struct stat st;
  if (stat(path.c_str(), &st) != 0) return false;
  if (!S_ISDIR(st.st_mode)) {
    Bytes b;
    if (!read_file(path, b)) return false;
    seeds.push_back(std::move(b));
    return true;
  }
  DIR* d = opendir(path.c_str());
  if (!d) return false;
  std::vector<std::string> names;
  while (struct dirent* e = readdir(d))
    if (e->d_name[0] != '.') names.push_back(e->d_name);
  closedir(d);
  std::sort(names.begin(), names.end());  // the same order every run
  for (const auto& n : names) {
    Bytes b;
    struct stat fs;
    std::string p = path + "/" + n;
    if (stat(p.c_str(), &fs) == 0 && S_ISREG(fs.st_mode) && read_file(p, b)) seeds.push_back(std::move(b));
  }
  return true;
}

// The tokens of a dictionary file; false when a line is not understood.
bool read_dictionary(const std::string& path, std::vector<Bytes>& tokens) {
  std::ifstream in(path);
  if (!in) return false;
  std::string line, token;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#' || line.find('"') == std::string::npos) continue;
    if (!fuzz::unquote(line, token)) return false;
    if (!token.empty()) tokens.emplace_back(token.begin(), token.end());
  }
  return true;
}

class Mutator {
 public:
  Mutator(const std::vector<Bytes>& pool, const std::vector<Bytes>& tokens, std::size_t max_size)
      : pool_(pool), tokens_(tokens), max_size_(max_size) {}

  void mutate(Bytes& d, Random& r) const {
    const int n = 1 + static_cast<int>(r.below(r.below(4) == 0 ? 16 : 4));
    for (int i = 0; i < n; ++i) one(d, r);
    if (d.size() > max_size_) d.resize(max_size_);
  }

 private:
  void one(Bytes& d, Random& r) const {
    static const uint32_t kInteresting[] = {0,      1,      2,       6,      7,          15,        16,
                                            0x1F,   0x20,   0x7F,    0x80,   0xFF,       0x100,     0x7FFF,
                                            0x8000, 0xFFFF, 0x10000, 999999, 0x7FFFFFFF, 0xFFFFFFFF};
    if (d.empty()) {
      d.push_back(static_cast<uint8_t>(r.next()));
      return;
    }
    const std::size_t at = r.below(d.size());
    switch (r.below(11)) {
      case 0: d[at] ^= static_cast<uint8_t>(1 << r.below(8)); break;
      case 1: d[at] = static_cast<uint8_t>(r.next()); break;
      case 2: {  // a 16- or 32-bit field set to a value parsers trip on
        const uint32_t v = kInteresting[r.below(std::size(kInteresting))];
        const std::size_t width = r.below(2) ? 2 : 4;
        for (std::size_t k = 0; k < width && at + k < d.size(); ++k) d[at + k] = static_cast<uint8_t>(v >> (8 * k));
        break;
      }
      case 3: d.resize(at); break;  // truncation
      case 4: {                      // a range repeated
        const std::size_t len = 1 + r.below(64);
        if (at + len <= d.size()) d.insert(d.begin() + at, d.begin() + at, d.begin() + at + len);
        break;
      }
      case 5: d.erase(d.begin() + at, d.begin() + std::min(d.size(), at + 1 + r.below(32))); break;
      case 6: d.insert(d.begin() + at, static_cast<uint8_t>(r.next())); break;
      case 7: {  // a piece of another input
        const Bytes& other = pool_[r.below(pool_.size())];
        if (other.empty()) break;
        const std::size_t from = r.below(other.size());
        const std::size_t len = 1 + r.below(std::min<std::size_t>(other.size() - from, 256));
        d.insert(d.begin() + at, other.begin() + from, other.begin() + from + len);
        break;
      }
      case 8: {  // a text character parsers care about
        static const char kText[] = "0123456789;:.,=*?\\/ \t\r\n\x1b[~@!\"";
        d.insert(d.begin() + at, static_cast<uint8_t>(kText[r.below(sizeof kText - 1)]));
        break;
      }
      default: {  // a dictionary token, inserted or written over
        if (tokens_.empty()) {
          d[at] = static_cast<uint8_t>(r.below(128));
          break;
        }
        const Bytes& t = tokens_[r.below(tokens_.size())];
        if (r.below(2)) {
          d.insert(d.begin() + at, t.begin(), t.end());
        } else {
          for (std::size_t k = 0; k < t.size(); ++k) {
            if (at + k < d.size()) d[at + k] = t[k];
            else d.push_back(t[k]);
          }
        }
        break;
      }
    }
  }

  const std::vector<Bytes>& pool_;
  const std::vector<Bytes>& tokens_;
  std::size_t max_size_;
};

// Ends the run when one input takes longer than the timeout.
void watch(double timeout_seconds) {
  long last_runs = -1;
  auto since = std::chrono::steady_clock::now();
  for (;;) {
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    long runs = g_runs.load();
    auto now = std::chrono::steady_clock::now();
    if (runs != last_runs || !g_running) {
      last_runs = runs;
      since = now;
      continue;
    }
    if (std::chrono::duration<double>(now - since).count() > timeout_seconds) {
      std::fprintf(stderr, "fuzz driver: one input ran longer than %.0f s\n", timeout_seconds);
      write_input(g_timeout_path);
      _exit(70);
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s SECONDS [-dict=FILE] [-timeout=SECONDS] [-max_len=BYTES] [SEED_FILE|SEED_DIR]...\n",
                 argv[0]);
    return 2;
  }
  if (LLVMFuzzerInitialize) LLVMFuzzerInitialize(&argc, &argv);
  const char* base = std::strrchr(argv[0], '/');
  base = base ? base + 1 : argv[0];
  std::snprintf(g_crash_path, sizeof g_crash_path, "crash-%s.bin", base);
  std::snprintf(g_timeout_path, sizeof g_timeout_path, "timeout-%s.bin", base);

  const double seconds = std::atof(argv[1]);
  double timeout = 10;
  std::size_t max_len = 0;
  std::vector<Bytes> pool, tokens;
  for (int i = 2; i < argc; ++i) {
    std::string a = argv[i];
    if (a.rfind("-dict=", 0) == 0) {
      if (!read_dictionary(a.substr(6), tokens)) {
        std::fprintf(stderr, "cannot read the dictionary %s\n", a.c_str() + 6);
        return 2;
      }
    } else if (a.rfind("-timeout=", 0) == 0) {
      timeout = std::atof(a.c_str() + 9);
    } else if (a.rfind("-max_len=", 0) == 0) {
      max_len = static_cast<std::size_t>(std::atol(a.c_str() + 9));
    } else if (!add_seeds(a, pool)) {
      std::fprintf(stderr, "cannot read %s\n", argv[i]);
      return 2;
    }
  }
  if (pool.empty()) pool.emplace_back();
  const std::size_t seeds = pool.size();
  std::size_t largest = 0;
  for (const auto& s : pool) largest = std::max(largest, s.size());
  const std::size_t max_size =
      max_len ? max_len : std::min<std::size_t>(std::max<std::size_t>(4096, 2 * largest), 1 << 20);
  constexpr std::size_t kMaxPool = 4096;
  pool.reserve(kMaxPool);

  __sanitizer_set_death_callback(on_death);
  for (int sig : {SIGABRT, SIGSEGV, SIGBUS, SIGFPE, SIGILL}) signal(sig, on_signal);
  std::thread(watch, timeout).detach();

  auto run = [] {
    g_running = true;
    LLVMFuzzerTestOneInput(g_current.data(), g_current.size());
    g_running = false;
    ++g_runs;
  };
  const auto start = std::chrono::steady_clock::now();
  for (std::size_t i = 0; i < seeds; ++i) {
    g_current = pool[i];
    run();
  }
  Random r{0x9E3779B97F4A7C15ULL};
  Mutator mutator(pool, tokens, max_size);
  const auto end = start + std::chrono::duration<double>(seconds);
  while (seconds > 0) {
    // The clock is read once every 64 inputs: the fast targets run a few
    // microseconds each.
    if ((g_runs & 63) == 0 && std::chrono::steady_clock::now() >= end) break;
    g_current = pool[r.below(pool.size())];
    mutator.mutate(g_current, r);
    run();
    if (r.below(32) == 0) {
      if (pool.size() < kMaxPool) pool.push_back(g_current);
      else if (seeds < kMaxPool) pool[seeds + r.below(kMaxPool - seeds)] = g_current;
    }
  }
  const double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  std::printf("fuzz driver: %ld runs in %.1f s (%zu seeds), no fault\n", g_runs.load(), took, seeds);
  return 0;
}
