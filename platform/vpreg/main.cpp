// vpreg: the intro player. "vpreg MUSIC /fli=ANIMATION" plays the music
// with the sound device of vpreg.cfg in the current directory while the
// FLI/FLC animation runs on the console, and returns at the animation's
// end or at a key.
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "common/console/console.h"
#include "common/dos/dospath.h"
#include "intro_show.h"
#include "vpreg_args.h"
#include "intro_music.h"
#include "foot_notes.h"
#include "notes.h"

namespace {

// Notes of the sound layer wait until the show is over: written during it,
// the next frame would cover them.
std::vector<std::string> g_notes;
void keep_note(std::string_view line) { g_notes.emplace_back(line); }
// The note that the intro will be silent is shown before it, at the foot
// of the screen the front end left (its device question).
std::vector<std::string> g_silence;
void keep_silence(std::string_view line) { g_silence.emplace_back(line); }

void write_line(const std::string& text, uint8_t attr) {
  console::set_attr(attr);
  console::write(text);
  console::write("\r\n");
}

// A message stays readable for a moment (or until a key) before the
// caller draws again; a scripted keyboard has nobody to read it.
void show_messages(const std::vector<std::string>& lines) {
  if (lines.empty()) return;
  for (const std::string& l : lines) write_line("vpreg: " + l, 0x07);
  console::flush();
  if (!isatty(STDIN_FILENO)) return;
  int key = console::read_key_timeout(2000);
  if (key == 0) console::read_key_timeout(0);
}

// What stands where the animation should be, when it is no file to play:
// empty when it is one. A pipe is never opened (it could wait for ever).
std::string not_an_animation_file(const std::string& host_path) {
  struct stat st;
  if (host_path.empty() || stat(host_path.c_str(), &st) != 0) return "no such file";
  if (S_ISREG(st.st_mode)) return "";
  if (S_ISDIR(st.st_mode)) return "is a directory, not an animation";
  if (S_ISFIFO(st.st_mode)) return "is a pipe, not an animation";
  if (S_ISSOCK(st.st_mode)) return "is a socket, not an animation";
  return "is a device, not an animation";
}

}  // namespace

int main(int argc, char** argv) {
  console::open();
  const vpreg::Arguments args = vpreg::parse_arguments(std::vector<std::string>(argv + 1, argv + argc));
  if (!args.error.empty()) {
    show_messages({args.error, "usage: vpreg MUSIC /fli=ANIMATION"});
    return 1;
  }
  dos::Error path_error = dos::Error::None;
  const std::string animation = dos::host_path(args.animation, &path_error);
  const std::string problem =
      path_error != dos::Error::None ? std::string("no such file") : not_an_animation_file(animation);
  if (!problem.empty()) {
    show_messages({args.animation + ": " + problem});
    return 1;
  }

  audio::set_note_sink(keep_note);
  audio::set_silence_sink(keep_silence);
  audio::IntroMusic music;
  if (!args.music.empty()) music.start(args.music, "vpreg.cfg", true);
  audio::show_notes_at_foot(g_silence);
  picture::PictureScreen screen;
  const vpreg::ShowResult shown = vpreg::play_animation(animation, screen);
  music.stop();
  audio::set_note_sink(nullptr);
  console::set_attr(0x07);
  console::clear();
  console::set_cursor_visible(true);
  std::vector<std::string> messages = g_notes;
  if (shown.end == vpreg::ShowEnd::Damaged) messages.push_back(args.animation + ": " + shown.message);
  show_messages(messages);
  return shown.end == vpreg::ShowEnd::Damaged ? 1 : 0;
}
