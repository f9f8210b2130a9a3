// The pixel screen's pieces: the VGA font file, cells drawn as pixels, the
// choice of mode, and the frames the writer sends (what changed, once).
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "common/pixels/pixel_writer.h"
#include "common/pixels/screen_mode.h"
#include "common/pixels/screen_place.h"
#include "common/pixels/sixel_image.h"
#include "common/pixels/screen_raster.h"
#include "common/segment/segment.h"
#include "common/terminal/terminal_writer.h"
#include "common/pixels/vga_font.h"
#include "common/screen/vga_palette.h"

namespace {

const vga::Font& font() {
  std::string error;
  const vga::Font* f = vga::console_font(&error);
  if (!f) ADD_FAILURE() << error;
  static vga::Font empty;
  return f ? *f : empty;
}

TEST(VgaFont, ReadsConsoleDataGlyphsInCodePageOrder) {
  const vga::Font& f = font();
  ASSERT_EQ(f.height, 16);
  for (int y = 0; y < 16; ++y) {
    EXPECT_EQ(f.glyphs[0xDB][y], 0xFF) << "full block, line " << y;
    EXPECT_EQ(f.glyphs[' '][y], 0x00);
    // The half blocks meet: the VGA's lower one is nine lines high.
    EXPECT_EQ(f.glyphs[0xDC][y], y >= 7 ? 0xFF : 0x00) << "lower half block, line " << y;
    EXPECT_EQ(f.glyphs[0xDF][y] ^ f.glyphs[0xDC][y], 0xFF) << "upper half block, line " << y;
    EXPECT_EQ(f.glyphs[0xDD][y], 0xF0) << "left half block, line " << y;
  }
  int ink = 0;
  for (int y = 0; y < 16; ++y) ink += f.glyphs[1][y] != 0;
  EXPECT_GT(ink, 4) << "code 1 is the smiling face, not blank";
}

TEST(VgaFont, SaysWhyAFileIsNoFont) {
  char dir[] = "/tmp/pack-font-XXXXXX";
  ASSERT_NE(mkdtemp(dir), nullptr);
  struct Case {
    const char* name;
    std::string bytes;
    const char* why;
  } cases[] = {
      {"text.psf", "hello, not a font", "not a PSF1 font"},
      {"short.psf", std::string("\x36\x04\x00\x10", 4) + std::string(100, '\0'), "shorter than its 256 glyphs"},
      {"tall.psf", std::string("\x36\x04\x00\x40", 4) + std::string(256 * 64, '\0'), "glyph height out of range"},
  };
  for (const Case& c : cases) {
    std::string path = std::string(dir) + "/" + c.name;
    FILE* f = std::fopen(path.c_str(), "wb");
    std::fwrite(c.bytes.data(), 1, c.bytes.size(), f);
    std::fclose(f);
    vga::Font out;
    std::string error;
    EXPECT_FALSE(vga::load_psf(path.c_str(), &out, &error)) << c.name;
    EXPECT_NE(error.find(c.why), std::string::npos) << error;
    unlink(path.c_str());
  }
  vga::Font out;
  std::string error;
  EXPECT_FALSE(vga::load_psf((std::string(dir) + "/missing.psf").c_str(), &out, &error));
  EXPECT_NE(error.find("missing.psf"), std::string::npos) << error;
  rmdir(dir);
}

// One cell drawn alone.
vga::IndexedImage cell_image(uint8_t ch, uint8_t attr, vga::RasterStyle style) {
  screen::Model m;
  m.cells[3][5] = {ch, attr};
  if (style.cursor_row >= 0) { style.cursor_row = 3; style.cursor_col = 5; }
  vga::IndexedImage out;
  vga::rasterise(m, font(), style, {3, 5, 1, 1}, &out);
  return out;
}

TEST(ScreenRaster, DrawsCellsAsTheVgaDoes) {
  vga::RasterStyle eight, nine, ice, hidden, cursor;
  nine.cell_width = 9;
  ice.ice = true;
  hidden.blink_visible = false;
  cursor.cursor_row = 0;
  // The ninth column repeats the eighth for line drawing only.
  auto line = cell_image(0xC4, 0x1E, nine);  // ─ yellow on blue
  ASSERT_EQ(line.width, 9);
  for (int y = 0; y < 16; ++y) EXPECT_EQ(line.at(8, y), line.at(7, y)) << y;
  EXPECT_EQ(line.at(8, 7), 0x0E);
  auto block = cell_image(0xDB, 0x1E, nine);  // █ is in 0xC0-0xDF too
  EXPECT_EQ(block.at(8, 0), 0x0E);
  auto letter = cell_image('H', 0x1E, nine);
  for (int y = 0; y < 16; ++y) EXPECT_EQ(letter.at(8, y), 0x01) << "ninth column of a letter is background";
  auto shade = cell_image(0xB2, 0x1E, nine);  // ▓ is below 0xC0: background ninth column
  for (int y = 0; y < 16; ++y) EXPECT_EQ(shade.at(8, y), 0x01);
  EXPECT_EQ(cell_image(0xDB, 0x1E, eight).width, 8);

  // Blink: the foreground comes and goes over a dark background; with iCE
  // colours the bit is a bright background instead.
  auto shown = cell_image(0xDB, 0xC2, eight);  // blinking green on red
  auto gone = cell_image(0xDB, 0xC2, hidden);
  auto bright = cell_image(' ', 0xC2, ice);
  EXPECT_EQ(shown.at(0, 0), 0x02);
  EXPECT_EQ(gone.at(0, 0), 0x04);
  EXPECT_EQ(bright.at(0, 0), 0x0C);
  EXPECT_EQ(cell_image(0xDB, 0xC2, ice).at(0, 0), 0x02) << "no blinking with iCE colours";

  // The cursor: scan lines 13 and 14 in the cell's foreground.
  auto under = cell_image(' ', 0x1E, cursor);
  for (int y = 0; y < 16; ++y) EXPECT_EQ(under.at(3, y), y == 13 || y == 14 ? 0x0E : 0x01) << y;
}

TEST(ScreenPlace, ScaledToFitAspectKeptCentredWholeWhereThatFillsAsMuch) {
  struct Case {
    int window_w, window_h, screen_w;
    bool centred;
    pixel::Place want;  // left, top, width, height
  } table[] = {
      {640, 400, 640, true, {0, 0, 640, 400, 640, 400}},
      {800, 500, 640, true, {0, 0, 800, 500, 640, 400}},      // 1.25: no whole scale fills as much
      {800, 480, 640, true, {16, 0, 768, 480, 640, 400}},     // 80x24 of 10x20: the height limits
      {1320, 860, 640, true, {20, 30, 1280, 800, 640, 400}},  // twice fills 97% of 1320: crisp
      {1920, 1080, 640, true, {96, 0, 1728, 1080, 640, 400}}, // 2.7: twice would fill 74%
      {1320, 860, 640, false, {0, 0, 1280, 800, 640, 400}},   // PACK_ALIGN=topleft
      {800, 500, 720, true, {40, 50, 720, 400, 720, 400}},    // 9-pixel cells: 720x400 fills 90% of 800
      {700, 500, 720, true, {0, 56, 700, 388, 720, 400}},     // narrower than 720: scaled down
  };
  for (const Case& c : table) {
    SCOPED_TRACE(std::to_string(c.window_w) + "x" + std::to_string(c.window_h));
    EXPECT_EQ(pixel::place_in_window(c.window_w, c.window_h, c.screen_w, 400, c.centred), c.want);
  }
}

TEST(ScreenPlace, ImagesFromTheCornerStayWithinWhatTheTerminalDraws) {
  terminal::Geometry g = terminal::geometry_for(132, 43, terminal::Align::Centre, 10, 20);
  // xterm's 1000x1000 from the corner: centred and smaller, not cut.
  EXPECT_EQ(pixel::place_screen(g, 8, 16, 1000, 1000), (pixel::Place{340, 230, 640, 400, 640, 400}));
  EXPECT_EQ(pixel::place_screen(g, 8, 16), (pixel::Place{20, 30, 1280, 800, 640, 400})) << "no limit";
  // Too far from the centre to be centred at the screen's own size: the corner.
  g = terminal::geometry_for(192, 43, terminal::Align::Centre, 10, 20);
  EXPECT_EQ(pixel::place_screen(g, 8, 16, 1000, 1000), (pixel::Place{0, 117, 1000, 625, 640, 400}));
  // Bands that begin above the last row, or at its top: 80x25 of 10x20 reaches 486 rows of pixels.
  EXPECT_EQ(pixel::sixel_reach(500, 20), 486);
  EXPECT_EQ(pixel::sixel_reach(552, 23), 534);  // as xterm 379 drew it, 80x24 of 12x23
  EXPECT_EQ(pixel::sixel_reach(575, 23), 558);
  EXPECT_EQ(pixel::sixel_reach(920, 23), 900);
}

TEST(ScreenPlace, APartScalesToThePixelsOfTheSameScaledPartOfTheWhole) {
  for (pixel::Place place : {pixel::Place{0, 0, 800, 500, 640, 400}, pixel::Place{7, 3, 755, 472, 720, 400},
                             pixel::Place{0, 0, 700, 388, 720, 400}, pixel::Place{0, 0, 1280, 800, 640, 400}}) {
    SCOPED_TRACE(std::to_string(place.width) + "x" + std::to_string(place.height));
    pixel::Scaling s;
    s.set(place);
    // Every window pixel shows the screen pixel its span begins with, and
    // spans of neighbouring screen pixels meet without a gap.
    for (int a = 0; a < place.screen_width; ++a) {
      for (int x = s.first_x(a); x < s.first_x(a + 1); ++x) ASSERT_EQ(s.source_x(x), a);
      ASSERT_LE(s.first_x(a), s.first_x(a + 1));
    }
    EXPECT_EQ(s.first_x(0), 0);
    EXPECT_EQ(s.first_x(place.screen_width), place.width);
    EXPECT_EQ(s.first_y(place.screen_height), place.height);
    if (place.width >= place.screen_width) {
      for (int a = 0; a < place.screen_width; ++a) ASSERT_LT(s.first_x(a), s.first_x(a + 1)) << "no pixel lost";
    }
  }
}

TEST(SixelImage, AnImageFromTheCornerPassesOverWhatItLeaves) {
  vga::IndexedImage image;
  image.width = 3;
  image.height = 2;
  image.pixels = {1, vga::kUnsetPixel, 1, 2, 2, 2};
  std::string out;
  vga::encode_sixel_at(image, 5, 7, &out);
  // 8 wide and 9 high from the corner; band 0 passed over, rows 7 and 8 in
  // band 1 (bits 1 and 2): colour 2, the commonest, over every pixel set
  // (but the unset one), then colour 1 at x 5 and 7 over it.
  EXPECT_EQ(out.rfind("\x1bP0;1;0q\"1;1;8;9#", 0), 0u) << out;
  const std::string bands = out.substr(out.find("-#"));
  EXPECT_EQ(bands, "-#2!5?ECE$#1!5?A?A\x1b\\") << bands;
}

TEST(ScreenMode, ChoosesFromWhatTheTerminalSaid) {
  struct Case {
    const char* setting;
    uint8_t sixel, kitty, tmux;
    int caps_w, caps_h, window_w, window_h;
    pixel::Mode mode;
    int cell_w;
  } cases[] = {
      {nullptr, 0, 0, 0, 0, 0, 10, 20, pixel::kText, 10},          // no graphics
      {nullptr, 1, 0, 0, 0, 0, 10, 20, pixel::kSixel, 10},         // sixel, cell from the window size
      {nullptr, 1, 0, 0, 9, 18, 10, 20, pixel::kSixel, 9},         // the answer to CSI 16 t comes first
      {nullptr, 1, 0, 0, 0, 0, 0, 0, pixel::kText, 0},             // sixel without a cell size
      {nullptr, 0, 1, 0, 0, 0, 0, 0, pixel::kKitty, 0},            // kitty needs no cell size
      {nullptr, 1, 1, 0, 0, 0, 10, 20, pixel::kKitty, 10},         // kitty preferred
      {nullptr, 1, 1, 1, 0, 0, 10, 20, pixel::kText, 10},          // under tmux
      {"pixels", 1, 0, 1, 0, 0, 10, 20, pixel::kSixel, 10},        // ... unless asked for
      {"text", 1, 1, 0, 0, 0, 10, 20, pixel::kText, 10},
      {"kitty", 0, 0, 0, 0, 0, 0, 0, pixel::kKitty, 0},            // forced
      {"sixel", 0, 0, 0, 0, 0, 8, 16, pixel::kSixel, 8},
      {"sixel", 0, 0, 0, 0, 0, 0, 0, pixel::kText, 0},             // forced, but no cell size
      {"sixel", 0, 0, 0, 0, 0, 4000, 20, pixel::kText, 0},         // a cell size no font has
      {"bogus", 1, 1, 0, 0, 0, 10, 20, pixel::kText, 10},
  };
  for (const Case& c : cases) {
    terminal::Caps caps{};
    caps.sixel = c.sixel;
    caps.kitty = c.kitty;
    caps.under_tmux = c.tmux;
    caps.cell_width = static_cast<uint16_t>(c.caps_w);
    caps.cell_height = static_cast<uint16_t>(c.caps_h);
    pixel::ScreenChoice got = pixel::choose_screen(caps, c.setting, c.window_w, c.window_h, false);
    EXPECT_EQ(got.mode, c.mode) << (c.setting ? c.setting : "(unset)") << " " << got.reason;
    if (c.mode == pixel::kSixel) {
      EXPECT_EQ(got.cell_width, c.cell_w);
    }
    EXPECT_STRNE(got.reason, "");
  }
}

TEST(ScreenMode, PixelsAskedForAndTextGivenIsSaid) {
  EXPECT_EQ(pixel::fallback_note("pixels", pixel::kText, "the terminal has neither kitty graphics nor sixel"),
            "PACK_SCREEN=pixels: the screen was drawn as text, not pixels (the terminal has neither kitty graphics "
            "nor sixel)");
  EXPECT_NE(pixel::fallback_note("sixel", pixel::kText, "no cell size"), "");
  EXPECT_NE(pixel::fallback_note("kitty", pixel::kText, "no font"), "");
  EXPECT_EQ(pixel::fallback_note("pixels", pixel::kSixel, ""), "") << "pixels came";
  EXPECT_EQ(pixel::fallback_note("text", pixel::kText, ""), "") << "text was asked for";
  EXPECT_EQ(pixel::fallback_note(nullptr, pixel::kText, ""), "") << "nothing was asked for";
}

// A console of its own, its terminal bytes going to a file read back.
class Frames : public ::testing::Test {
 protected:
  void SetUp() override {
    char dir[] = "/tmp/pack-frames-XXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    dir_ = dir;
    seg_ = segment::create_at((dir_ + "/seg").c_str());
    ASSERT_NE(seg_, nullptr);
    fd_ = ::open((dir_ + "/out").c_str(), O_RDWR | O_CREAT | O_TRUNC, 0600);
    text_ = new terminal::Writer(seg_, fd_);
  }
  void TearDown() override {
    delete screen_;
    delete pixels_;
    delete text_;
    ::close(fd_);
    std::remove((dir_ + "/seg").c_str());
    std::remove((dir_ + "/out").c_str());
    rmdir(dir_.c_str());
  }
  void start(pixel::Mode mode) {
    seg_->pixel.mode = mode;
    seg_->pixel.cell_width = 10;
    seg_->pixel.cell_height = 20;
    pixels_ = new pixel::Writer(seg_, *text_, font());
    screen_ = new screen::Screen(seg_->model, pixels_);
    pixels_->start();
  }
  // Bytes written since the last call.
  std::string sent() {
    text_->flush();
    off_t end = lseek(fd_, 0, SEEK_END);
    std::string out(static_cast<std::size_t>(end - read_), '\0');
    ssize_t n = pread(fd_, out.data(), out.size(), read_);
    out.resize(n > 0 ? static_cast<std::size_t>(n) : 0);
    read_ = end;
    return out;
  }
  static int count(const std::string& s, const std::string& what) {
    int n = 0;
    for (std::size_t at = s.find(what); at != std::string::npos; at = s.find(what, at + 1)) ++n;
    return n;
  }
  void type(const std::string& text) {
    for (char c : text) screen_->put(static_cast<uint8_t>(c));
  }

  std::string dir_;
  segment::Segment* seg_ = nullptr;
  int fd_ = -1;
  off_t read_ = 0;
  terminal::Writer* text_ = nullptr;
  pixel::Writer* pixels_ = nullptr;
  screen::Screen* screen_ = nullptr;
};

// A time in the shown phase of both blinks, and one in the cursor's hidden one.
constexpr long long kShown = 1000 * pixel::kBlinkPhaseMs * 2;
constexpr long long kCursorOff = kShown + pixel::kCursorPhaseMs;

TEST_F(Frames, AScreenFullOfTextIsOneImageAndAKeyASmallOne) {
  for (pixel::Mode mode : {pixel::kSixel, pixel::kKitty}) {
    SCOPED_TRACE(mode == pixel::kSixel ? "sixel" : "kitty");
    start(mode);
    for (int i = 0; i < 25 * 80 - 1; ++i) screen_->put(static_cast<uint8_t>('A' + i % 26));
    pixels_->frame_at(kShown);
    std::string whole = sent();
    EXPECT_EQ(count(whole, "\x1bP") + count(whole, "a=T"), mode == pixel::kSixel ? 1 : 2) << "the screen, and kitty's cursor";
    screen_->move_to(10, 20);
    screen_->put('x');
    pixels_->frame_at(kShown);
    std::string key = sent();
    EXPECT_LT(key.size(), 2000u) << "one key costs a few cells";
    EXPECT_GT(key.size(), 0u);
    pixels_->frame_at(kShown);
    EXPECT_EQ(sent(), "") << "nothing changed, nothing sent";
    delete screen_;
    delete pixels_;
    screen_ = nullptr;
    pixels_ = nullptr;
    std::memset(static_cast<void*>(&seg_->pixel), 0, sizeof seg_->pixel);
  }
}

TEST_F(Frames, TheCursorBlinksAsAnUnderlineOfItsCell) {
  start(pixel::kSixel);
  pixels_->frame_at(kShown);
  sent();
  EXPECT_EQ(pixels_->ms_to_blink_at(kShown), pixel::kCursorPhaseMs);
  pixels_->frame_at(kCursorOff);
  std::string off = sent();
  EXPECT_EQ(count(off, "\x1bP"), 1) << "the cursor's cell drawn without it";
  EXPECT_EQ(off.rfind("\x1b[H\x1b[?80h\x1bP", 0), 0u) << "from the corner in sixel display mode";
  EXPECT_NE(off.find("\x1b\\\x1b[?80l"), std::string::npos) << "and out of it again";
  pixels_->set_cursor_visible(false);
  pixels_->frame_at(kShown);
  EXPECT_EQ(sent(), "") << "a hidden cursor does not come back";
  EXPECT_EQ(pixels_->ms_to_blink_at(kShown), -1) << "nothing blinks";
  seg_->model.cells[5][5] = {'B', 0x87};
  EXPECT_EQ(pixels_->ms_to_blink_at(kShown), pixel::kBlinkPhaseMs);
}

TEST_F(Frames, KittyTypingAlongALineKeepsOneImageForIt) {
  start(pixel::kKitty);
  pixels_->frame_at(kShown);
  sent();
  screen_->move_to(12, 10);
  for (int i = 0; i < 40; ++i) {
    screen_->put(static_cast<uint8_t>('a' + i % 26));
    pixels_->frame_at(kShown);
  }
  std::string typed = sent();
  EXPECT_LE(seg_->pixel.patch_count, 3) << "the screen, the typed line";
  EXPECT_GE(count(typed, "a=d,d=I"), 39) << "each image of the line replaced the one before";
  EXPECT_LT(typed.size(), 40u * 2000) << "a key costs little";
}

TEST_F(Frames, KittyImagesThatPileUpBecomeOneScreenAgain) {
  start(pixel::kKitty);
  pixels_->frame_at(kShown);
  sent();
  for (int i = 0; i < pixel::kMaxPatches + 5; ++i) {
    screen_->set_cell(i % 25, (i * 7) % 80 / 2 * 2, {'#', 0x1F});  // far apart: none takes another in
    screen_->set_cell((i * 3) % 25, 79 - i % 40, {'#', 0x1F});
    pixels_->frame_at(kShown);
  }
  EXPECT_LE(seg_->pixel.patch_count, pixel::kMaxPatches);
  sent();
  EXPECT_LT(seg_->pixel.patch_count, pixel::kMaxPatches);
}

TEST_F(Frames, APictureStaysUntilACellChanges) {
  start(pixel::kSixel);
  seg_->model.cells[0][0] = {'B', 0x87};
  pixels_->frame_at(kShown);
  sent();
  pixels_->raw("\x1bPqPICTURE\x1b\\");
  std::string picture = sent();
  EXPECT_EQ(picture.substr(picture.size() - 12), "\x1bPqPICTURE\x1b\\") << "after what was pending";
  EXPECT_EQ(pixels_->ms_to_blink_at(kShown), -1);
  pixels_->frame_at(kCursorOff + pixel::kBlinkPhaseMs);
  EXPECT_EQ(sent(), "") << "no blink draws over the picture";
  screen_->set_cell(3, 3, {'x', 0x07});
  pixels_->frame_at(kShown);
  std::string after = sent();
  // 80x25 of 10x20: 755x472, centred in the 486 rows sixel reaches.
  EXPECT_NE(after.find("\"1;1;777;486"), std::string::npos) << "the whole screen comes back";
}

}  // namespace
