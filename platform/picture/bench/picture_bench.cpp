// Time from a decoded frame (RGBA) to the terminal bytes that draw it on
// the 80x25 console, per mode and per corpus picture; and the decoders'
// cost per frame. Run by picture_bench.sh, which sets them beside the
// chafa command on the same files.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "fli_decoder.h"
#include "gif_picture.h"
#include "terminal_picture.h"

namespace {

const std::string kCorpus = PACK_SHARED_CORPUS;

std::vector<picture::RgbaFrame> gif_frames(const std::string& name) {
  picture::GifPicture g;
  std::string error;
  std::vector<picture::RgbaFrame> frames;
  if (!g.load(kCorpus + "/gif/" + name, error)) return frames;
  while (g.next_frame()) frames.push_back(g.canvas());
  return frames;
}

void render(benchmark::State& state, const std::string& name, picture::GraphicsMode mode) {
  const auto frames = gif_frames(name);
  if (frames.empty()) {
    state.SkipWithError("cannot load the picture");
    return;
  }
  picture::TerminalPicture tp(mode, 10, 20);
  const picture::CellRect where = tp.place(frames[0].width, frames[0].height);
  std::size_t i = 0, bytes = 0;
  for (auto _ : state) {
    const std::string& out = tp.render(frames[i++ % frames.size()], where);
    bytes += out.size();
    benchmark::DoNotOptimize(out.data());
  }
  state.counters["bytes_per_frame"] = static_cast<double>(bytes) / state.iterations();
  state.SetLabel(std::to_string(where.cols) + "x" + std::to_string(where.rows) + " cells");
}

void decode_gif(benchmark::State& state, const std::string& name) {
  picture::GifPicture g;
  std::string error;
  g.load(kCorpus + "/gif/" + name, error);
  for (auto _ : state) {
    if (!g.next_frame()) {
      g.rewind();
      g.next_frame();
    }
    benchmark::DoNotOptimize(g.canvas().pixels.data());
  }
}

void decode_fli(benchmark::State& state) {
  picture::FliAnimation a;
  std::string error;
  a.load(kCorpus + "/fli/a.fli", error);
  picture::RgbaFrame frame;
  for (auto _ : state) {
    if (a.next(error) != picture::FliAnimation::Step::Frame) {
      state.PauseTiming();
      a.load(kCorpus + "/fli/a.fli", error);
      state.ResumeTiming();
      a.next(error);
    }
    a.to_rgba(frame);
    benchmark::DoNotOptimize(frame.pixels.data());
  }
}

void render_fli(benchmark::State& state) {
  picture::FliAnimation a;
  std::string error;
  a.load(kCorpus + "/fli/a.fli", error);
  std::vector<picture::RgbaFrame> frames;
  picture::RgbaFrame f;
  while (a.next(error) == picture::FliAnimation::Step::Frame) {
    a.to_rgba(f);
    frames.push_back(f);
  }
  picture::TerminalPicture tp(picture::GraphicsMode::Symbols);
  const picture::CellRect where = tp.place(320, 200);
  std::size_t i = 0;
  for (auto _ : state) benchmark::DoNotOptimize(tp.render(frames[i++ % frames.size()], where).data());
  state.SetLabel("a.fli, 80x25 cells");
}

}  // namespace

int main(int argc, char** argv) {
  using picture::GraphicsMode;
  for (const char* name : {"chi.gif", "hopper.gif", "test.colors.gif", "text_mono.gif"}) {
    benchmark::RegisterBenchmark((std::string("RenderSymbols/") + name).c_str(),
                                 [name](benchmark::State& s) { render(s, name, GraphicsMode::Symbols); })
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark((std::string("DecodeGifFrame/") + name).c_str(),
                                 [name](benchmark::State& s) { decode_gif(s, name); })
        ->Unit(benchmark::kMillisecond);
  }
  for (const char* name : {"chi.gif", "hopper.gif"}) {
    benchmark::RegisterBenchmark((std::string("RenderSixel/") + name).c_str(),
                                 [name](benchmark::State& s) { render(s, name, GraphicsMode::Sixel); })
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark((std::string("RenderKitty/") + name).c_str(),
                                 [name](benchmark::State& s) { render(s, name, GraphicsMode::Kitty); })
        ->Unit(benchmark::kMillisecond);
  }
  benchmark::RegisterBenchmark("DecodeFliFrame/a.fli", decode_fli)->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("RenderSymbols/a.fli", render_fli)->Unit(benchmark::kMillisecond);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
