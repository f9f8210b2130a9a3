// termcheck: the pack's test card. Run it in the terminal the pack will
// use; it shows what the terminal draws and what it said it can do.
//
//   termcheck                    the card, until a key
//   termcheck --findings FILE    the card, and what it says written to FILE
//                                (for a report); it ends at once. Run on a
//                                DOS drive (DOS_DRIVE_C set), FILE is a DOS
//                                path and must lie on a drive; a link, a
//                                FIFO or a device is refused.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "common/console/console.h"
#include "common/dos/dospath.h"
#include "common/dos/drive_box.h"
#include "graphics_mode.h"
#include "common/terminal/terminal_setup.h"
#include "test_card.h"

extern char** environ;

namespace {

void show(const screen::Model& card) {
  console::set_attr(0x07);
  console::clear();
  for (int r = 0; r < screen::kRows; ++r)
    for (int c = 0; c < screen::kCols; ++c) console::fill(r, c, r, c, card.cells[r][c]);
  console::goto_xy(0, 24);
}

// The findings file, opened for writing: on a DOS drive a DOS path that
// stays on its drive, on the host any path; never through a link at its
// end, never a FIFO or a device. nullptr, with the reason, when refused.
FILE* open_findings(const char* name, std::string* why) {
  std::string host = name;
  if (const char* c = std::getenv("DOS_DRIVE_C"); c && *c) {
    dos::Error error = dos::Error::None;
    host = dos::host_path(name, &error);
    const char drive = host.empty() ? 0 : dos::drive_holding(host);
    if (error != dos::Error::None || host.empty() || drive == 0 || !dos::inside_drive(drive, host)) {
      *why = "not a file on a DOS drive";
      return nullptr;
    }
  }
  int fd = open(host.c_str(), O_WRONLY | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0644);
  struct stat st;
  if (fd < 0 || fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || ftruncate(fd, 0) != 0) {
    *why = fd < 0 ? std::strerror(errno) : "not a regular file";
    if (fd >= 0) close(fd);
    return nullptr;
  }
  return fdopen(fd, "w");
}

}  // namespace

int main(int argc, char** argv) {
  const char* findings_file = nullptr;
  if (argc == 3 && std::strcmp(argv[1], "--findings") == 0) {
    findings_file = argv[2];
  } else if (argc != 1) {
    std::fprintf(stderr, "usage: termcheck [--findings FILE]\n");
    return 2;
  }
  termcheck::Facts f;
  f.caps = console::caps();  // asked here when termcheck is the first program
  console::show_as_text();    // the card shows the terminal's own font
  terminal::size(1, &f.cols, &f.rows);
  // The mode the run draws the screen in, as its first program chose it.
  const pixel::State& screen = console::pixel_screen();
  f.screen_mode = screen.mode == pixel::kKitty ? "kitty" : screen.mode == pixel::kSixel ? "sixel" : "text";
  f.screen_reason = screen.reason;
  f.pictures = picture::graphics_mode_name(picture::graphics_mode_for(environ, f.caps));
  f.speed = termcheck::speed_words(std::getenv("PACK_BAUD"));
  static screen::Model card;
  const bool whole = termcheck::draw(f, card);
  console::set_cursor_visible(false);
  show(card);
  if (findings_file) {
    console::flush();
    std::string why;
    FILE* out = open_findings(findings_file, &why);
    if (!out) {
      std::fprintf(stderr, "termcheck: cannot write %s: %s\n", findings_file, why.c_str());
      return 1;
    }
    for (const std::string& line : termcheck::report(f)) std::fprintf(out, "%s\n", line.c_str());
    std::fclose(out);
    return 0;
  }
  console::read_key();
  if (!whole) {
    termcheck::draw_rest(f, card);
    show(card);
    console::read_key();
  }
  console::set_cursor_visible(true);
  return 0;
}
