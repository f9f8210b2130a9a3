// vpreg: its command line, the show run with a scripted keyboard on a drive
// of its own (to the end, stopped by a key, damaged and missing files), and
// the corpus animation in a real terminal, stopped by a key.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "fli_decoder.h"
#include "flic_writer.h"
#include "harness.h"
#include "pane_cells.h"
#include "terminal_picture.h"
#include "vpreg_args.h"

namespace fs = std::filesystem;

namespace {

const std::string kCorpus = PACK_SHARED_CORPUS;

TEST(VpregArguments, TheLinesThePackSendsAndTheOnesItDoesNot) {
  struct Case { std::vector<std::string> args; std::string music, animation, error; };
  const Case table[] = {
      {{"dravtro.mus", "/fli=dravtro.dvk"}, "dravtro.mus", "dravtro.dvk", ""},
      {{"dravtro.mus", "/FLI=dravend.dvk"}, "dravtro.mus", "dravend.dvk", ""},
      {{"/fli=intro.flc", "song"}, "song", "intro.flc", ""},
      {{"-fli=intro.flc"}, "", "intro.flc", ""},
      {{"dravtro.mus"}, "dravtro.mus", "", "no animation given (/fli=FILE)"},
      {{}, "", "", "no animation given (/fli=FILE)"},
      {{"a.mus", "b.mus", "/fli=x"}, "a.mus", "", "more than one music file (a.mus, b.mus)"},
      {{"a.mus", "/loop", "/fli=x"}, "a.mus", "", "unknown option /loop"},
  };
  for (const Case& c : table) {
    const vpreg::Arguments a = vpreg::parse_arguments(c.args);
    EXPECT_EQ(a.error, c.error);
    // Music and animation are compared only in rows without an error, since main leaves before
    // using them otherwise. What the error rows hold in those two columns is not checked.
    if (c.error.empty()) {
      EXPECT_EQ(a.music, c.music);
      EXPECT_EQ(a.animation, c.animation);
    }
  }
}

// A 64x40 FLC (it fills the 80x25 console) of `frames` frames, `ms` each.
std::vector<uint8_t> test_animation(int frames, int ms) {
  std::vector<flic_test::FrameToWrite> specs;
  for (int i = 0; i < frames; ++i) {
    flic_test::FrameToWrite f;
    // The first frame has nothing before it to differ from, so it is coded whole; the later ones
    // are coded as changes to the frame before.
    f.coding = i == 0 ? flic_test::Coding::ByteRun : flic_test::Coding::DeltaFlc;
    f.palette = flic_test::eight_bit_palette(3);
    f.pixels.resize(64 * 40);
    // Blocks of 4x5 pixels share one palette index, 0 to 127 in frame 0, and each frame adds 9 to
    // every pixel. The bottom right pixel is 15 + 7 * 16 = 127 at first and 127 + 81 = 208 in the
    // tenth frame; the cast wraps past 255. As 9 is odd, the indices repeat only after 256 frames,
    // so the frames of one test differ.
    for (int p = 0; p < 64 * 40; ++p) f.pixels[p] = static_cast<uint8_t>((p % 64) / 4 + (p / 64) / 5 * 16 + i * 9);
    specs.push_back(f);
  }
  flic_test::Options o;
  o.speed = ms;
  return flic_test::write_flic(64, 40, specs, o);
}

// The bytes our picture output draws for frame `n` (1-based) of a file.
std::string frame_bytes(const std::vector<uint8_t>& file, int n) {
  picture::FliAnimation a;
  std::string error;
  EXPECT_TRUE(a.open(file, error));
  // Frames build on one another, so frame n is reached by decoding all before it, from a freshly
  // opened animation.
  for (int i = 0; i < n; ++i) a.next(error);
  picture::RgbaFrame f;
  a.to_rgba(f);
  // The mode has to match the PACK_GRAPHICS value that IntroDrive::run sets, or the bytes would
  // not be found in the program's output.
  picture::TerminalPicture tp(picture::GraphicsMode::Symbols);
  return tp.render(f, tp.place(f.width, f.height));
}

struct IntroDrive {
  harness::Drive drive;
  std::vector<uint8_t> animation;
  explicit IntroDrive(const std::vector<uint8_t>& flc) : animation(flc) {
    drive.make_dir("DRAVTRO");
    drive.write_file("DRAVTRO\\DRAVTRO.DVK", std::string(flc.begin(), flc.end()));
    drive.write_file("DRAVTRO\\DRAVTRO.MUS", harness::read_file(kCorpus + "/mod/lind.mod"));
    drive.write_file("DRAVTRO\\vpreg.cfg", "device=sb\n");
  }
  harness::Result run(const std::vector<std::string>& args, const std::string& keys = "",
                      double* seconds = nullptr) {
    harness::Drive::Options o;
    o.keys = keys;
    o.start_dir = "\\DRAVTRO";
    o.env["PACK_GRAPHICS"] = "symbols";
    o.env["PACK_AUDIO"] = "wav:" + drive.host("DRAVTRO") + "/music.wav";
    const auto start = std::chrono::steady_clock::now();
    harness::Result r = drive.run(harness::bin_path("vpreg"), o, args);
    if (seconds) *seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    return r;
  }
};

TEST(VpregProgram, PlaysTheAnimationAtItsSpeedWithItsMusicAndReturns) {
  IntroDrive d(test_animation(10, 40));
  double seconds = 0;
  harness::Result r = d.run({"dravtro.mus", "/fli=dravtro.dvk"}, "", &seconds);
  EXPECT_EQ(r.status, 0) << r.errors;
  // The show also waits out its last frame, so ten frames take 0.40 s. The limit leaves 20 ms for
  // waits rounded down to whole milliseconds.
  EXPECT_GE(seconds, 0.38) << "ten frames of 40 ms";
  // The first and the last frame reached the terminal, as drawn by our
  // picture output; frames between may be skipped on a slow machine.
  EXPECT_NE(r.terminal.find(frame_bytes(d.animation, 1)), std::string::npos);
  // The last frame can be looked for because play_animation draws it even when it is behind.
  EXPECT_NE(r.terminal.find(frame_bytes(d.animation, 10)), std::string::npos);
  int drawn = 0;
  for (int i = 1; i <= 10; ++i) drawn += r.terminal.find(frame_bytes(d.animation, i)) != std::string::npos;
  EXPECT_GE(drawn, 2);
  // The music played through the device of vpreg.cfg (here into a WAV file).
  EXPECT_GT(d.drive.read_file("DRAVTRO\\music.wav").size(), 1000u);
  // Nothing is left standing: the caller gets a clean screen.
  EXPECT_EQ(r.row_text(0), std::string(80, ' '));
}

TEST(VpregProgram, AKeyEndsTheShow) {
  IntroDrive d(test_animation(100, 50));  // five seconds
  double seconds = 0;
  harness::Result r = d.run({"dravtro.mus", "/fli=DRAVTRO.DVK"}, "x", &seconds);
  EXPECT_EQ(r.status, 0);
  // Half the length of the full show: enough for a slow start, yet out of reach if the key were
  // ignored.
  EXPECT_LT(seconds, 2.5);
  EXPECT_NE(r.terminal.find(frame_bytes(d.animation, 1)), std::string::npos);
  EXPECT_EQ(r.terminal.find(frame_bytes(d.animation, 2)), std::string::npos) << "the key came before the second frame";
}

TEST(VpregProgram, DamagedMissingAndWrongGiveAMessage) {
  auto cut = test_animation(6, 20);
  std::size_t third = 128;
  // A frame begins with its own length, low byte first, so adding two lengths to the 128 bytes of
  // the file header gives the start of the third frame. Keeping 30 bytes from there leaves frames
  // 1 and 2 whole and breaks frame 3, the number the message must name.
  for (int i = 0; i < 2; ++i) third += cut[third] | cut[third + 1] << 8 | cut[third + 2] << 16;
  cut.resize(third + 30);
  IntroDrive d(cut);
  d.drive.write_file("DRAVTRO\\NOTFLI.DVK", "this is text, not an animation at all, "
                                            "but long enough to hold a header of 128 bytes..........."
                                            "..................................................");
  d.drive.make_dir("DRAVTRO\\folder.dvk");
  // Nobody writes to this pipe, so a program that opened it for reading would hang; the answer has
  // to come from the file's type alone.
  ASSERT_EQ(mkfifo(d.drive.host("DRAVTRO/pipe.dvk").c_str(), 0600), 0);
  struct Case { std::vector<std::string> args; std::string first_line; int status; };
  const Case table[] = {
      {{"dravtro.mus", "/fli=dravtro.dvk"}, "vpreg: dravtro.dvk: frame 3: the frame runs past the end of the file", 1},
      {{"dravtro.mus", "/fli=notfli.dvk"}, "vpreg: notfli.dvk: not an FLI or FLC animation", 1},
      {{"dravtro.mus", "/fli=nothing.dvk"}, "vpreg: nothing.dvk: no such file", 1},
      {{"dravtro.mus", "/fli=folder.dvk"}, "vpreg: folder.dvk: is a directory, not an animation", 1},
      {{"dravtro.mus", "/fli=pipe.dvk"}, "vpreg: pipe.dvk: is a pipe, not an animation", 1},
      {{"dravtro.mus"}, "vpreg: no animation given (/fli=FILE)", 1},
  };
  for (const Case& c : table) {
    harness::Result r = d.run(c.args);
    EXPECT_EQ(r.status, c.status) << c.first_line;
    // Notes of the sound layer are printed before the animation's message, which can push it down
    // to the second row.
    const std::string shown = r.row_text(0) + r.row_text(1);
    EXPECT_NE(shown.find(c.first_line), std::string::npos) << shown;
  }
}

// A file whose last frame is one byte short plays to its end, without a
// message: the cut frame keeps what is whole of it.
TEST(VpregProgram, AnAnimationCutInsideItsLastFramePlaysToTheEnd) {
  auto cut = test_animation(4, 20);
  cut.pop_back();
  IntroDrive d(cut);
  harness::Result r = d.run({"dravtro.mus", "/fli=dravtro.dvk"});
  EXPECT_EQ(r.status, 0) << r.row_text(0);
  // Frame 3 is the last one stored whole; the cut fourth is not compared.
  EXPECT_NE(r.terminal.find(frame_bytes(d.animation, 3)), std::string::npos);
  EXPECT_EQ(r.row_text(0), std::string(80, ' '));
}

TEST(VpregProgram, WithoutItsMusicTheAnimationStillPlays) {
  IntroDrive d(test_animation(3, 20));
  harness::Result r = d.run({"missing.mus", "/fli=dravtro.dvk"}, "");
  EXPECT_EQ(r.status, 0);
  EXPECT_NE(r.terminal.find(frame_bytes(d.animation, 3)), std::string::npos);
  // The note about the music is held back during the show and printed after the screen is cleared,
  // so it stands on the first row. It leaves the exit status at 0, which only a damaged animation
  // changes here.
  EXPECT_NE(r.row_text(0).find("vpreg: "), std::string::npos) << r.row_text(0);
  EXPECT_NE(r.row_text(0).find("missing"), std::string::npos) << r.row_text(0);
}

TEST(VpregTmux, TheCorpusAnimationPlaysInTheTerminalAndAKeyEndsIt) {
  const std::string dir = fs::temp_directory_path() / ("vpreg-tmux-" + std::to_string(getpid()));
  fs::create_directories(dir);
  fs::copy_file(kCorpus + "/fli/a.fli", dir + "/dravtro.dvk", fs::copy_options::overwrite_existing);
  fs::copy_file(kCorpus + "/mod/lind.mod", dir + "/dravtro.mus", fs::copy_options::overwrite_existing);
  harness::TmuxPane pane("PACK_AUDIO=none PACK_GRAPHICS=symbols DOS_DRIVE_C=" + dir + " " +
                                   harness::bin_path("vpreg") + " dravtro.mus /fli=dravtro.dvk; echo VPREG-ENDED $?; sleep 30",
                               dir);
  // The frames of the first seconds, as our output draws them.
  picture::FliAnimation a;
  std::string error;
  ASSERT_TRUE(a.load(dir + "/dravtro.dvk", error)) << error;
  std::vector<cells_test::Grid> frames;
  picture::TerminalPicture tp(picture::GraphicsMode::Symbols);
  picture::RgbaFrame f;
  for (int i = 0; i < 70 && a.next(error) == picture::FliAnimation::Step::Frame; ++i) {
    a.to_rgba(f);
    cells_test::Grid g(25, 80);
    cells_test::feed(g, tp.render(f, tp.place(f.width, f.height)), false);
    frames.push_back(g);
  }
  // Until the pane shows one of those frames cell for cell (the fewest
  // cells off, of any frame, is said when none does in time).
  int best = 1 << 30;
  const bool shown_as_drawn = harness::wait_until([&] {
    const cells_test::Grid shown = cells_test::pane_cells(pane);
    for (const auto& want : frames) {
      int bad = 0;
      for (std::size_t i = 0; i < want.cells.size(); ++i) {
        const auto &w = want.cells[i], &p = shown.cells[i];
        if (p.ch != w.ch || !(p.bg == w.bg) || (cells_test::block_coverage(w.ch) > 0 && !(p.fg == w.fg))) ++bad;
      }
      best = std::min(best, bad);
    }
    return best == 0;
  }, 8000);
  EXPECT_TRUE(shown_as_drawn) << "the pane shows a frame of the animation as drawn; the nearest is " << best
                              << " cells off";
  pane.send_keys("Space");
  EXPECT_TRUE(pane.wait_for("VPREG-ENDED 0", 3000)) << pane.capture();
  fs::remove_all(dir);
}

}  // namespace
