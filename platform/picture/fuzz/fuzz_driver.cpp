// A mutation driver for the fuzz targets where libFuzzer is not at hand
// (GCC builds): seed files and seeds made in memory, mutated for a bounded
// time with a fixed random seed, under AddressSanitizer and UBSan. A fault
// aborts the run; the input that caused it is written to
// fuzz-crash-input.bin in the working directory.
#include <sanitizer/common_interface_defs.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "flic_writer.h"
#include "gif_writer.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size);

namespace {

// The input under test; kept alive to the very end so that the death
// callback can still write it.
std::vector<uint8_t>& g_current = *new std::vector<uint8_t>;
bool g_running = false;

void write_current() {
  if (!g_running) return;
  std::ofstream("fuzz-crash-input.bin", std::ios::binary)
      .write(reinterpret_cast<const char*>(g_current.data()), g_current.size());
  std::fprintf(stderr, "fuzz driver: input written to fuzz-crash-input.bin\n");
}

struct Random {
  uint64_t s;
  uint32_t next() {
    s ^= s << 13;
    s ^= s >> 7;
    s ^= s << 17;
    return static_cast<uint32_t>(s >> 11);
  }
  uint32_t below(uint32_t n) { return n ? next() % n : 0; }
};

void mutate(std::vector<uint8_t>& d, Random& r) {
  static const uint32_t kInteresting[] = {0, 1, 2, 6, 7, 15, 16, 0x7F, 0x80, 0xFF, 0x100, 0x7FFF,
                                          0x8000, 0xC000, 0xFFFF, 0x10000, 0x7FFFFFFF, 0xFFFFFFFF};
  const int n = 1 + r.below(6);
  for (int i = 0; i < n; ++i) {
    if (d.empty()) {
      d.push_back(static_cast<uint8_t>(r.next()));
      continue;
    }
    const std::size_t at = r.below(static_cast<uint32_t>(d.size()));
    switch (r.below(7)) {
      case 0: d[at] ^= static_cast<uint8_t>(1 << r.below(8)); break;
      case 1: d[at] = static_cast<uint8_t>(r.next()); break;
      case 2: {  // a 16- or 32-bit field set to a value decoders trip on
        const uint32_t v = kInteresting[r.below(sizeof kInteresting / sizeof kInteresting[0])];
        const int width = r.below(2) ? 2 : 4;
        for (int k = 0; k < width && at + k < d.size(); ++k) d[at + k] = static_cast<uint8_t>(v >> (8 * k));
        break;
      }
      case 3: d.resize(at); break;  // truncation
      case 4: {                      // a range repeated
        const std::size_t len = 1 + r.below(64);
        if (at + len <= d.size()) d.insert(d.begin() + at, d.begin() + at, d.begin() + at + len);
        break;
      }
      case 5: d.erase(d.begin() + at, d.begin() + std::min(d.size(), at + 1 + r.below(32))); break;
      default: d.insert(d.begin() + at, static_cast<uint8_t>(r.next())); break;
    }
  }
}

std::vector<std::vector<uint8_t>> made_seeds() {
  std::vector<std::vector<uint8_t>> seeds;
  using flic_test::Coding;
  for (bool flc : {true, false}) {
    std::vector<flic_test::FrameToWrite> frames;
    const Coding codings[] = {Coding::ByteRun, Coding::DeltaFlc, Coding::DeltaFli, Coding::Copy, Coding::Black};
    for (int i = 0; i < 5; ++i) {
      flic_test::FrameToWrite f;
      f.coding = codings[i];
      f.palette = flc ? flic_test::eight_bit_palette(i) : flic_test::six_bit_palette(i);
      f.pixels.resize(33 * 21);
      for (std::size_t p = 0; p < f.pixels.size(); ++p) f.pixels[p] = static_cast<uint8_t>((p / 5 + i * 7) % 40);
      frames.push_back(f);
    }
    flic_test::Options o;
    o.flc = flc;
    o.ring_frame = true;
    seeds.push_back(flic_test::write_flic(33, 21, frames, o));
  }
  gif_test::FrameToWrite a;
  a.width = 20;
  a.height = 12;
  a.indexes.resize(240);
  for (std::size_t p = 0; p < 240; ++p) a.indexes[p] = static_cast<uint8_t>(p % 16);
  gif_test::FrameToWrite b = a;
  b.left = 3;
  b.top = 2;
  b.width = 10;
  b.height = 6;
  b.indexes.resize(60);
  b.interlace = true;
  b.disposal = 3;
  b.transparent = 2;
  b.palette = gif_test::test_palette(16, 4);
  a.disposal = 2;
  seeds.push_back(gif_test::write_gif(20, 12, gif_test::test_palette(16, 1), 3, {a, b, a}));
  return seeds;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s SECONDS [SEED_FILE...]\n", argv[0]);
    return 2;
  }
  const double seconds = std::atof(argv[1]);
  std::vector<std::vector<uint8_t>> seeds = made_seeds();
  for (int i = 2; i < argc; ++i) {
    std::ifstream in(argv[i], std::ios::binary);
    if (!in) {
      std::fprintf(stderr, "cannot read %s\n", argv[i]);
      return 2;
    }
    seeds.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  __sanitizer_set_death_callback(write_current);
  Random r{0x9E3779B97F4A7C15ULL};
  const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  long runs = 0;
  auto run = [&] {
    g_running = true;
    LLVMFuzzerTestOneInput(g_current.data(), g_current.size());
    g_running = false;
    ++runs;
  };
  for (const auto& s : seeds) {
    g_current = s;
    run();
  }
  while (std::chrono::steady_clock::now() < end) {
    g_current = seeds[r.below(static_cast<uint32_t>(seeds.size()))];
    mutate(g_current, r);
    run();
  }
  std::printf("fuzz driver: %ld runs in %.1f s, no fault\n", runs, seconds);
  return 0;
}
