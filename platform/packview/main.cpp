// packview PATH: an art pack from the archives (its ZIP or a directory)
// shown as DOS showed it. The pack's card (FILE_ID.DIZ or its first NFO)
// first, then the list of its files; Enter shows one with the pack's own
// viewers (ANSI and text through the console, GIFs as cshow shows them,
// FLI as vpreg plays them, modules in dmp), S runs a slideshow with the
// pack's first module playing under it, Esc leaves.
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <string>

#include "art_view.h"
#include "common/console/console.h"
#include "common/console/process.h"
#include "common/dos/dos_keys.h"
#include "common/dos/dospath.h"
#include "intro_show.h"
#include "module_engine.h"
#include "module_player.h"
#include "pack_files.h"
#include "pack_list.h"
#include "player.h"

namespace {

constexpr int kSlideMs = 5000;

// The open pack lives until the program ends, however it ends (the break
// key leaves through exit()): its private directory goes with it.
std::unique_ptr<packview::Pack> g_pack;

// PATH as given, else as a DOS path (from the interpreter's prompt).
std::string host_of(const std::string& arg) {
  struct stat st;
  if (stat(arg.c_str(), &st) == 0) return arg;
  dos::Error error = dos::Error::None;
  const std::string host = dos::host_path(arg, &error);
  return error == dos::Error::None && !host.empty() ? host : arg;
}

// The programs beside this one (dmp).
std::string sibling(const char* name) {
  char self[PATH_MAX];
  const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
  if (n <= 0) return name;
  std::string dir(self, static_cast<std::size_t>(n));
  return dir.substr(0, dir.find_last_of('/') + 1) + name;
}

void wait_a_key() { cshow::read_list_key(); }

// Shows one file with its viewer; the status line's words when it cannot.
std::string show(const packview::Entry& e, picture::PictureScreen& screen) {
  if (!e.showable()) return e.name + ": " + e.problem;
  switch (e.kind) {
    case packview::Kind::Picture:
    case packview::Kind::Text:
      packview::view_art(e);
      return "";
    case packview::Kind::Gif: {
      const cshow::ShowResult r = cshow::show_picture(e.host, screen, 0);
      return r.end == cshow::ShowEnd::Failed ? e.name + ": " + r.message : "";
    }
    case packview::Kind::Animation: {
      const vpreg::ShowResult r = vpreg::play_animation(e.host, screen);
      if (r.end == vpreg::ShowEnd::Damaged) return e.name + ": " + r.message;
      if (r.end == vpreg::ShowEnd::Finished) wait_a_key();
      return "";
    }
    case packview::Kind::Module: {
      const int status = process::run(sibling("dmp"), {"-l", e.host});
      return status < 0 ? "dmp could not be started" : "";
    }
    case packview::Kind::Archive:
      return e.name + ": its files are listed under it";
    case packview::Kind::Other:
      break;
  }
  return e.name + ": nothing here shows this kind of file";
}

// Every picture in turn, the first module playing under them.
std::string slideshow(const packview::Pack& pack, picture::PictureScreen& screen) {
  audio::ModulePlayer music;
  for (const packview::Entry& e : pack.entries) {
    if (e.kind != packview::Kind::Module || !e.showable()) continue;
    std::string error;
    if (auto engine = audio::ModuleEngine::load(e.host, &error)) {
      music.start(std::move(engine), audio::SampleFormat{}, true);
      break;
    }
  }
  int shown = 0;
  for (const packview::Entry& e : pack.entries) {
    if (!e.showable()) continue;
    bool stopped = false;
    if (e.kind == packview::Kind::Picture) {
      ++shown;
      stopped = packview::slide_art(e, kSlideMs);
    } else if (e.kind == packview::Kind::Gif) {
      const cshow::ShowResult r = cshow::show_picture(e.host, screen, kSlideMs);
      if (r.end == cshow::ShowEnd::Failed) continue;
      ++shown;
      stopped = r.end == cshow::ShowEnd::Key || r.end == cshow::ShowEnd::Escape;
    }
    if (stopped) {
      music.stop();
      return "Slideshow stopped.";
    }
  }
  music.stop();
  return shown == 0 ? "No picture in this pack can be shown." : "Slideshow done.";
}

// The filter typed on the status line; Esc gives the old one back.
std::string read_filter(const std::string& old) {
  std::string typed;
  for (;;) {
    console::goto_xy(0, 24);
    console::set_attr(0x0F);
    std::string line = "  Filter: " + typed + "_";
    line.resize(79, ' ');
    console::write_glyphs(line);
    console::flush();
    const int key = cshow::read_list_key();
    if (key == key::Esc) return old;
    if (key == key::Enter) return typed;
    if (key == key::Backspace) {
      if (!typed.empty()) typed.pop_back();
    } else if (key >= 32 && key < 256 && key != 127 && typed.size() < 40) {
      typed += static_cast<char>(key);
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2 || argv[1][0] == '\0') {
    std::fprintf(stderr, "Usage: packview PACK.ZIP | DIRECTORY\n");
    return 2;
  }
  console::open();
  const std::string path = host_of(argv[1]);
  console::set_attr(0x07);
  console::clear();
  console::goto_xy(2, 12);
  console::write_glyphs("Opening " + std::string(argv[1]) + " ...");
  console::flush();
  std::string error;
  g_pack = packview::open_pack(path, error);
  const std::unique_ptr<packview::Pack>& pack = g_pack;
  if (!pack) {
    console::clear();
    console::goto_xy(2, 11);
    console::set_attr(0x0F);
    console::write_glyphs(error.substr(0, 76));
    console::goto_xy(2, 13);
    console::set_attr(0x07);
    console::write_glyphs("Press any key to return.");
    console::flush();
    wait_a_key();
    console::clear();
    console::set_cursor_visible(true);
    return 1;
  }
  picture::PictureScreen screen;
  if (pack->card >= 0) packview::view_art(pack->entries[pack->card]);

  std::string filter, status;
  std::vector<int> shown = packview::filtered(*pack, filter);
  cshow::ListState state;
  for (;;) {
    const int count = static_cast<int>(shown.size());
    packview::draw_pack_list(*pack, shown, state, filter, status);
    status.clear();
    const int key = cshow::read_list_key();
    if (key == key::Esc || key == key::CtrlC) break;
    if (state.move_by_key(key, count)) continue;
    switch (key) {
      case 's':
      case 'S': status = slideshow(*pack, screen); break;
      case '/':
        filter = read_filter(filter);
        shown = packview::filtered(*pack, filter);
        state = cshow::ListState{};
        break;
      case 'i':
      case 'I':
        if (count > 0) packview::show_record(pack->entries[shown[state.selected]]);
        break;
      case key::Enter:
        if (count > 0) status = show(pack->entries[shown[state.selected]], screen);
        break;
      default: break;
    }
  }
  console::set_attr(0x07);
  console::clear();
  console::set_cursor_visible(true);
  return 0;
}
