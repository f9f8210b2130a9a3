// cshow: the GIF viewer of the current directory. A list of the pictures
// (name, size, colours, frames); the arrow keys move the bar, Enter shows
// the picture until a key, S shows all of them one after another, Esc
// leaves.
#include <string>
#include <vector>

#include "common/console/console.h"
#include "common/dos/dos_keys.h"
#include "common/dos/dospath.h"
#include "list_screen.h"
#include "picture_list.h"
#include "player.h"

namespace {

constexpr int kSlideMs = 5000;

std::string dos_directory() {
  const dos::Location here = dos::current();
  return std::string(1, here.drive) + ":" + here.dir;
}

void no_pictures(const std::string& where) {
  console::set_attr(0x07);
  console::clear();
  console::goto_xy(2, 11);
  console::set_attr(0x0F);
  console::write_glyphs("No GIF pictures in " + where + ".");
  console::goto_xy(2, 13);
  console::set_attr(0x07);
  console::write_glyphs("Press any key to return.");
  console::flush();
  cshow::read_list_key();
}

std::string failure_text(const cshow::ListedPicture& p, const std::string& message) {
  return p.name + ": " + message;
}

// Every showable picture in turn; a key goes on to the next, Esc stops.
std::string slideshow(const std::vector<cshow::ListedPicture>& pictures, picture::PictureScreen& screen) {
  int shown = 0;
  for (const cshow::ListedPicture& p : pictures) {
    if (!p.showable()) continue;
    cshow::ShowResult r = cshow::show_picture(p.path, screen, kSlideMs);
    if (r.end == cshow::ShowEnd::Failed) continue;
    ++shown;
    if (r.end == cshow::ShowEnd::Escape) return "Slideshow stopped.";
  }
  return shown == 0 ? "No picture here can be shown." : "Slideshow done.";
}

}  // namespace

int main() {
  console::open();
  const std::string where = dos_directory();
  std::vector<cshow::ListedPicture> pictures = cshow::list_pictures(".");
  if (pictures.empty()) {
    no_pictures(where);
    console::set_attr(0x07);
    console::clear();
    console::set_cursor_visible(true);
    return 0;
  }
  picture::PictureScreen screen;
  cshow::ListState state;
  const int count = static_cast<int>(pictures.size());
  std::string status;
  for (;;) {
    cshow::draw_list_screen(pictures, state, where, status);
    status.clear();
    const int key = cshow::read_list_key();
    if (key == key::Esc || key == key::CtrlC) break;
    if (state.move_by_key(key, count)) continue;
    switch (key) {
      case 's':
      case 'S': status = slideshow(pictures, screen); break;
      case key::Enter: {
        const cshow::ListedPicture& p = pictures[state.selected];
        if (!p.showable()) {
          status = failure_text(p, p.problem);
          break;
        }
        cshow::ShowResult r = cshow::show_picture(p.path, screen, 0);
        if (r.end == cshow::ShowEnd::Failed) status = failure_text(p, r.message);
        break;
      }
      default: break;
    }
  }
  console::set_attr(0x07);
  console::clear();
  console::set_cursor_visible(true);
  return 0;
}
