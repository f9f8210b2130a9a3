// The music runner's steps: find the program, find and start the module,
// run the program, stop the music.
#include "music_runner.h"

#include "common/console/console.h"
#include "common/dos/dospath.h"
#include "foot_notes.h"
#include "module_engine.h"
#include "module_lookup.h"
#include "module_player.h"
#include "notes.h"
#include "common/console/process.h"
#include "common/segment/segment.h"
#include "status_publisher.h"

namespace intromod {
namespace {

void console_note(std::string_view line) {
  console::write(line);
  console::write("\r\n");
}

// The note that the music will be silent waits at the foot of the screen
// for a moment before the program starts, and goes again: written into
// the program's screen, the program would keep it (the application form
// puts back at its end the screen it found).
std::vector<std::string> g_silence;
void keep_silence(std::string_view line) { g_silence.emplace_back(line); }

bool is_switch(const std::string& arg, char letter) {
  return arg.size() == 2 && (arg[0] == '-' || arg[0] == '/') &&
         (arg[1] == letter || arg[1] == letter - 'a' + 'A');
}

// The module's DOS name as the user gave its directory, with the file's
// own name: "dravmodz\song" found as song.mod is "dravmodz\song.mod".
std::string shown_name(const std::string& dos_path, const std::string& host_path) {
  const std::size_t dir_end = dos_path.find_last_of("\\/:");
  const std::size_t file_start = host_path.find_last_of('/');
  const std::string file = file_start == std::string::npos ? host_path : host_path.substr(file_start + 1);
  return (dir_end == std::string::npos ? std::string() : dos_path.substr(0, dir_end + 1)) + file;
}

}  // namespace

bool parse_arguments(const std::vector<std::string>& args, Arguments& out) {
  std::vector<std::string> names;
  for (const std::string& arg : args) {
    if (is_switch(arg, 'q')) out.quiet = true;
    else names.push_back(arg);
  }
  if (names.size() != 2) return false;
  out.program = names[0];
  out.module = names[1];
  return true;
}

int run(const Arguments& args) {
  // The console first: a program started from a shell sets the terminal up
  // here, before the DOS path functions attach to the segment.
  console::open();
  audio::set_note_sink(console_note);
  audio::set_silence_sink(keep_silence);
  const std::string program = dos::find_program(args.program);
  if (program.empty()) {
    console_note("Bad command or file name");
    return 1;
  }

  audio::ModulePlayer player;
  std::string title;
  audio::ModuleLookup found = audio::find_module(args.module);
  if (found.host_path.empty()) {
    console_note(found.reason + "; no music");
  } else {
    std::string error;
    auto engine = audio::ModuleEngine::load(found.host_path, &error);
    if (!engine) {
      console_note(shown_name(args.module, found.host_path) + ": " + error + "; no music");
    } else {
      if (!args.quiet) {
        std::string line = "Playing " + shown_name(args.module, found.host_path);
        if (!engine->info().title.empty()) line += " (" + engine->info().title + ")";
        console_note(line);
      }
      title = engine->info().title;
      if (title.empty()) title = shown_name(args.module, found.host_path);
      player.start(std::move(engine), audio::SampleFormat{}, true);
      audio::show_notes_at_foot(g_silence);
    }
  }

  int status;
  {
    // What plays is published while the child runs, for its screen; the
    // segment gets its file first, which the child attaches to.
    segment::share();
    StatusPublisher publisher(player, title);
    // The child owns the keyboard and its break key while it runs.
    console::set_break_watch(false);
    status = process::run(program, {});
    console::set_break_watch(true);
  }
  player.stop();
  if (status < 0) {
    console_note("Bad command or file name");
    return 1;
  }
  return status;
}

}  // namespace intromod
