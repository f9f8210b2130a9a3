// Writes the picture decoders' made fuzz seeds into a directory: an FLC and
// an FLI with every chunk type and the ring frame, and a GIF with local
// palettes, interlacing, transparency and each disposal, all from the
// writers of the decoders' tests.
//
//   picture_fuzz_seeds DIRECTORY
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "flic_writer.h"
#include "gif_writer.h"

namespace {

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
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s DIRECTORY\n", argv[0]);
    return 2;
  }
  const char* names[] = {"made.flc", "made.fli", "made.gif"};
  std::vector<std::vector<uint8_t>> seeds = made_seeds();
  for (std::size_t i = 0; i < seeds.size(); ++i) {
    std::string path = std::string(argv[1]) + "/" + names[i];
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(seeds[i].data()), static_cast<std::streamsize>(seeds[i].size()));
    out.close();
    if (!out) {
      std::fprintf(stderr, "cannot write %s\n", path.c_str());
      return 1;
    }
  }
  return 0;
}
