// The runner songs' program (NAME.dvk in dravmodz, run as NAME.exe by the
// music runner while it plays NAME's module): a "now playing" screen with
// the song's title, the time it has played, the subsong and order playing
// and a bar of lights per channel, drawn live from what the runner publishes in the console
// segment, until a key ends it.
#include <cstdio>
#include <string>

#include "common/console/console.h"
#include "common/kit/kit.h"
#include "common/segment/music_status.h"
#include "now_playing.h"
#include "common/segment/segment.h"

namespace {

constexpr int kLeft = 12, kRight = 69, kTop = 6, kBottom = 18;  // 1-based, the frame

void draw_frame() {
  SetColour(1);
  std::string rule(kRight - kLeft - 1, '\xcd');
  GotoXY(kLeft, kTop);
  WriteText("\xc9" + rule + "\xbb");
  for (int row = kTop + 1; row < kBottom; ++row) {
    GotoXY(kLeft, row);
    WriteText("\xba");
    GotoXY(kRight, row);
    WriteText("\xba");
  }
  GotoXY(kLeft, kBottom);
  WriteText("\xc8" + rule + "\xbc");
  std::string pack = "\xb5 " + std::string(pack_content::kPackName) + " \xc6";
  GotoXY((kLeft + kRight - int(pack.size())) / 2 + 1, kTop);
  SetColour(9);
  WriteText(pack);
}

// A title in one colour, centred on its row (cleared first).
void draw_plain_title(std::string_view title) {
  const std::size_t room = std::size_t(kRight - kLeft - 3);
  std::string name(title.substr(0, room));
  GotoXY(kLeft + 2, kTop + 4);
  WriteText(std::string(room, ' '));
  GotoXY((kLeft + kRight - int(name.size())) / 2 + 1, kTop + 4);
  SetColour(Palette.colour1);
  WriteText(name);
}

constexpr int kRefreshMs = 50;
constexpr int kBarsLeft = kLeft + 3, kBarsWidth = kRight - kLeft - 5;
constexpr int kBarsBottom = kTop + 10;
// The subsong and order, between "now playing" and the time.
constexpr int kWhereCol = (kLeft + kRight) / 2 + 1 - static_cast<int>(nowplay::kWhereWidth) / 2;

// What is on the screen, so that only what changed is written.
struct Shown {
  int lights[music_status::kMaxChannels] = {};
  int bars = -1, bar_width = 0;
  std::string time, where;
};

void draw_bar_lights(int col, int width, int from, int to, bool lit) {
  for (int level = from; level < to; ++level) {
    GotoXY(col, kBarsBottom - level);
    SetColour(lit ? (level < 3 ? 10 : level < 5 ? 14 : 12) : 1);
    WriteText(std::string(static_cast<std::size_t>(width), lit ? '\xfe' : ' '));
  }
}

// The live part: the elapsed time and the lights of each channel.
void draw_live(const music_status::Fields& now, Shown& shown) {
  char time[16] = "--:--";
  if (now.playing) {
    const unsigned seconds = now.elapsed_ms / 1000;
    std::snprintf(time, sizeof time, "%02u:%02u", seconds / 60 % 100, seconds % 60);
  }
  if (shown.time != time) {
    GotoXY(kRight - 8, kTop + 2);
    SetColour(Palette.colour3);
    WriteText(time);
    shown.time = time;
  }
  const std::string where = nowplay::where_text(now);
  if (shown.where != where) {
    GotoXY(kWhereCol, kTop + 2);
    SetColour(Palette.colour2);
    WriteText(where);
    shown.where = where;
  }
  const nowplay::BarLayout layout = nowplay::bar_layout(now.playing ? now.channels : 0, kBarsWidth);
  if (layout.bars != shown.bars || layout.bar_width != shown.bar_width) {
    // Another song shape: the whole equaliser again.
    for (int level = 0; level < nowplay::kLights; ++level) {
      GotoXY(kBarsLeft, kBarsBottom - level);
      WriteText(std::string(static_cast<std::size_t>(kBarsWidth), ' '));
    }
    shown = Shown{{}, layout.bars, layout.bar_width, shown.time, shown.where};
  }
  const int used = layout.bars * (layout.bar_width + 1) - 1;
  const int first_col = kBarsLeft + (kBarsWidth - used) / 2;
  for (int bar = 0; bar < layout.bars; ++bar) {
    const int lights = nowplay::lights_for_level(now.levels[bar]);
    int& was = shown.lights[bar];
    const int col = first_col + bar * (layout.bar_width + 1);
    if (lights > was) draw_bar_lights(col, layout.bar_width, was, lights, true);
    if (lights < was) draw_bar_lights(col, layout.bar_width, lights, was, false);
    was = lights;
  }
  GotoXY(1, 25);
}

}  // namespace

int main(int argc, char** argv) {
  const pack_content::Song* song = nowplay::song_for_program(argc > 0 ? argv[0] : "");
  ClearScreen();
  PickPalette();
  draw_frame();

  GotoXY(kLeft + 3, kTop + 2);
  SetColour(Palette.colour3);
  WriteText("\x0e now playing");

  if (song) {
    std::string_view p[5];
    int width = 0;
    for (int i = 0; i < 5; ++i) {
      p[i] = song->title.piece[i];
      width += int(p[i].size());
    }
    GotoXY((kLeft + kRight - width) / 2 + 1, kTop + 4);
    ChunkedLabel(p[0], p[1], p[2], p[3], p[4]);
  } else {
    draw_plain_title(pack_content::kPackName);
  }

  std::string prompt = "press any key to return";
  GotoXY((kLeft + kRight - int(prompt.size())) / 2 + 1, kBottom - 1);
  SetColour(8);
  WriteText(prompt);
  Shown shown;
  bool runner_title = false;
  int key = -1;
  while (key < 0) {
    music_status::Fields now;
    music_status::read(segment::get()->music, now);  // none: nothing moves
    // A song not in the table: the title the runner gives, once it does.
    if (!song && !runner_title && now.playing && now.title[0]) {
      draw_plain_title(now.title);
      runner_title = true;
    }
    draw_live(now, shown);
    key = console::read_key_timeout(kRefreshMs);
  }
  if (key == 0) console::read_key_timeout(kRefreshMs);  // an extended key's scan code
  // The screen stays as it is: the jukebox clears it when the runner ends.
  SetColour(7);
  console::close();
  return 0;
}
