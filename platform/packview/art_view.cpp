// Showing art: the console for the DOS look, the canvas for the rest.
#include "art_view.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>

#include "common/console/baud_rate.h"
#include "common/console/console.h"
#include "common/dos/dos_keys.h"
#include "player.h"
#include "type_output.h"

namespace packview {
namespace {

constexpr std::size_t kMaxArtBytes = 16u << 20;
constexpr int kScrollRowMs = 90;  // the slideshow's pace down a tall picture

std::string read_all(const std::string& host) {
  std::string out;
  const int fd = ::open(host.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
  if (fd < 0) return out;
  char buf[65536];
  for (;;) {
    const ssize_t n = ::read(fd, buf, sizeof buf);
    if (n <= 0 || out.size() >= kMaxArtBytes) break;
    out.append(buf, static_cast<std::size_t>(n));
  }
  ::close(fd);
  if (out.size() > kMaxArtBytes) out.resize(kMaxArtBytes);
  return out;
}

// The look the picture's SAUCE declares, from the clear on, for as long as
// the object lives.
class PictureLook {
 public:
  explicit PictureLook(const Entry& e) : on_(e.has_sauce && (e.sauce.ice() || e.sauce.nine_dots())) {
    console::set_attr(0x07);
    console::clear();
    if (e.has_sauce && e.sauce.ice()) console::set_ice_colours(true);
    if (e.has_sauce && e.sauce.nine_dots()) console::set_letter_spacing(9);
    if (on_) console::hold_picture_look(true);
  }
  ~PictureLook() {
    if (on_) console::hold_picture_look(false);
  }

 private:
  bool on_;
};

bool wide(const Canvas& c) { return c.width() > screen::kCols; }
int last_top(const Canvas& c) { return std::max(0, c.rows() - screen::kRows); }
int last_left(const Canvas& c) { return std::max(0, c.width() - screen::kCols); }

// The picture as it arrives; a wide one drawn from its canvas instead.
void first_showing(const std::string& bytes, const Canvas& canvas) {
  if (wide(canvas)) {
    draw_window(canvas, 0, 0);
    return;
  }
  doscmd::TypeOutput out(baud_rate::from_environment());
  out.write(bytes);
  out.finish();
}

}  // namespace

std::string art_bytes(const Entry& e) {
  std::string bytes = read_all(e.host);
  sauce::Record s;
  std::size_t content = bytes.size();
  if (sauce::read(bytes, s, &content)) bytes.resize(content);
  const std::size_t eof = bytes.find('\x1A');
  if (eof != std::string::npos) bytes.resize(eof);
  return bytes;
}

Canvas canvas_of(const Entry& e, const std::string& bytes) {
  const int width = e.has_sauce ? e.sauce.width() : 0;
  Canvas c(width > screen::kCols ? width : screen::kCols);
  c.draw(bytes);
  return c;
}

void draw_window(const Canvas& canvas, int top, int left) {
  static screen::Cell cells[screen::kRows * screen::kCols];
  for (int r = 0; r < screen::kRows; ++r)
    for (int c = 0; c < screen::kCols; ++c) {
      screen::Cell cell = canvas.at(top + r, left + c);
      if (top + r >= canvas.rows() || left + c >= canvas.width()) cell = screen::Cell{' ', 0x07};
      cells[r * screen::kCols + c] = cell;
    }
  console::restore_region(0, 0, screen::kRows - 1, screen::kCols - 1, cells);
  // The hidden cursor waits in the corner: what the break key echoes
  // there scrolls nothing away.
  console::goto_xy(0, 0);
  console::flush();
}

ViewEnd view_art(const Entry& e) {
  const std::string bytes = art_bytes(e);
  const Canvas canvas = canvas_of(e, bytes);
  PictureLook look(e);
  console::set_cursor_visible(false);
  first_showing(bytes, canvas);
  console::flush();
  // The canvas takes over at the first scroll key; until then what shows
  // is the screen as DOS left it, whose top is the canvas's last rows.
  bool scrolling = wide(canvas);
  int top = wide(canvas) ? 0 : last_top(canvas), left = 0;
  for (;;) {
    const int key = cshow::read_list_key();
    if (key == key::Esc || key == key::CtrlC) return ViewEnd::Escape;
    if (key == 'i' || key == 'I') {
      show_record(e);
      PictureLook again(e);
      draw_window(canvas, top, left);
      scrolling = true;
      continue;
    }
    int t = top, l = left;
    switch (key) {
      case key::Up: --t; break;
      case key::Down: ++t; break;
      case key::PgUp: t -= screen::kRows; break;
      case key::PgDn: t += screen::kRows; break;
      case key::Home: t = 0; l = 0; break;
      case key::End: t = last_top(canvas); break;
      case key::Left: l -= 8; break;
      case key::Right: l += 8; break;
      default: return ViewEnd::Key;
    }
    t = std::clamp(t, 0, last_top(canvas));
    l = std::clamp(l, 0, last_left(canvas));
    if (t != top || l != left || !scrolling) {
      top = t;
      left = l;
      draw_window(canvas, top, left);
      scrolling = true;
    }
  }
}

bool slide_art(const Entry& e, int hold_ms) {
  const std::string bytes = art_bytes(e);
  const Canvas canvas = canvas_of(e, bytes);
  PictureLook look(e);
  console::set_cursor_visible(false);
  first_showing(bytes, canvas);
  console::flush();
  if (console::key_ready()) {
    cshow::read_list_key();
    return true;
  }
  if (canvas.rows() > screen::kRows) {
    // From the top down, a row at a time.
    for (int top = 0; top <= last_top(canvas); ++top) {
      draw_window(canvas, top, 0);
      if (cshow::read_list_key_timeout(top == 0 ? 1500 : kScrollRowMs) >= 0) return true;
    }
  }
  return cshow::read_list_key_timeout(hold_ms) >= 0;
}

void show_record(const Entry& e) {
  console::set_attr(0x07);
  console::clear();
  auto line = [](int row, uint8_t attr, const std::string& text) {
    console::goto_xy(2, row);
    console::set_attr(attr);
    console::write_glyphs(text.substr(0, 76));
  };
  line(1, 0x0F, e.name);
  if (!e.has_sauce) {
    line(3, 0x07, "No SAUCE record.");
  } else {
    const sauce::Record& s = e.sauce;
    int row = 3;
    auto field = [&](const char* label, const std::string& value) {
      line(row, 0x0E, label);
      console::goto_xy(14, row);
      console::set_attr(0x07);
      console::write_glyphs(value.substr(0, 64));
      ++row;
    };
    char size[64];
    std::snprintf(size, sizeof size, "%dx%d", s.width(), s.height());
    field("Title", s.title);
    field("Author", s.author);
    field("Group", s.group);
    field("Date", s.shown_date());
    field("File size", std::to_string(s.file_size));
    field("Size", s.width() > 0 ? std::string(size) : "not said");
    field("iCE colours", s.ice() ? "yes" : "no");
    field("Letters", s.nine_dots() ? "9 dots wide" : "8 dots wide");
    field("Font", s.font.empty() ? "not said" : s.font);
    if (!s.comments.empty()) {
      ++row;
      line(row++, 0x0E, "Comments");
      for (const std::string& c : s.comments) {
        if (row > 22) break;
        line(row++, 0x07, c);
      }
    }
  }
  line(24, 0x03, "Any key returns.");
  console::flush();
  cshow::read_list_key();
}

}  // namespace packview
