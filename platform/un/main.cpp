// un VOLUME [DIR]: unpacks one distribution volume into DIR (relative to
// the DOS current directory) or into the current directory. VOLUME and DIR
// are DOS paths. Every file is shown as it is written, on the shared
// console, and a count closes the run. Exit status 0 when every entry was
// unpacked, 1 when anything was refused, damaged or missing, 2 for a wrong
// command line.
#include <signal.h>

#include <string>
#include <string_view>

#include "common/console/console.h"
#include "common/dos/dos_numbers.h"
#include "common/dos/dospath.h"
#include "unpack.h"

namespace {

// A signal that ends the unpacker first deletes the file it was writing,
// then ends the program as the console's handler does (the terminal back
// when the unpacker owns it).
constexpr int kEndingSignals[] = {SIGTERM, SIGHUP, SIGINT, SIGQUIT};
struct sigaction g_console_handler[NSIG];

void on_ending_signal(int sig) {
  un::remove_unfinished_file();
  const struct sigaction& before = g_console_handler[sig];
  if (before.sa_handler != SIG_DFL && before.sa_handler != SIG_IGN && !(before.sa_flags & SA_SIGINFO))
    before.sa_handler(sig);
  signal(sig, SIG_DFL);
  raise(sig);
}

void watch_ending_signals() {
  for (int sig : kEndingSignals) {
    struct sigaction ours = {};
    ours.sa_handler = on_ending_signal;
    sigemptyset(&ours.sa_mask);
    sigaction(sig, &ours, &g_console_handler[sig]);
  }
}

void say(std::string_view text) {
  console::write(text);
  console::write("\r\n");
}

std::string dos_name(std::string_view host_relative) {
  std::string out(host_relative);
  for (char& c : out)
    if (c == '/') c = '\\';
  return out;
}

// A line that names an entry: the name goes to the screen as glyphs, so
// that no byte of it can act as a control (ESC [2J would clear the screen),
// wrapping with the line as the rest of it does.
void say_with_name(std::string_view before, std::string_view name, std::string_view after) {
  console::write(before);
  console::teletype_glyphs(name);
  say(after);
}

class ConsoleReporter : public un::Reporter {
 public:
  void unpacked(std::string_view name) override { say_with_name("  ", dos_name(name), ""); }
  void refused(std::string_view name, un::Verdict why, std::string_view detail) override {
    std::string reason = ": " + std::string(un::verdict_text(why));
    if (!detail.empty()) reason += " (" + std::string(detail) + ")";
    say_with_name("  Refused ", name, reason);
  }
  void failed(std::string_view name, std::string_view why) override {
    say_with_name("  Not unpacked ", dos_name(name), ": " + std::string(why));
  }
};

std::string plural(int n, std::string_view one, std::string_view many) {
  return std::to_string(n) + " " + std::string(n == 1 ? one : many);
}

std::string summary(const un::Outcome& out) {
  std::string s = plural(out.files, "file", "files") + " unpacked";
  if (out.refused > 0) s += ", " + plural(out.refused, "entry", "entries") + " refused";
  if (out.failed > 0) s += ", " + std::to_string(out.failed) + " not unpacked";
  return s + ".";
}

}  // namespace

int main(int argc, char** argv) {
  console::open();
  watch_ending_signals();
  if (argc < 2 || argc > 3) {
    say("Usage: un VOLUME [DIR]");
    return 2;
  }
  const std::string volume_arg = argv[1];
  const std::string dir_arg = argc == 3 ? argv[2] : ".";

  dos::Error error = dos::Error::None;
  const std::string volume = dos::host_path(volume_arg, &error);
  if (volume.empty()) {
    say("Invalid drive in " + volume_arg);
    return 1;
  }
  const std::string dest = dos::host_path(dir_arg, &error);
  if (dest.empty()) {
    say("Invalid drive in " + dir_arg);
    return 1;
  }

  say(argc == 3 ? "Unpacking " + volume_arg + " into " + dir_arg : "Unpacking " + volume_arg);
  ConsoleReporter report;
  un::Outcome out = un::unpack_volume(volume, dest, report);
  switch (out.status) {
    case un::Status::Done:
      break;
    case un::Status::VolumeMissing:
      say("Volume not found: " + volume_arg);
      return 1;
    case un::Status::NotAVolume:
      say("Not a volume: " + volume_arg + " (" + out.detail + ")");
      return 1;
    case un::Status::DestMissing:
      say("Directory not found: " + dir_arg);
      return 1;
    case un::Status::NoRoom:
      say("Not enough room: " + volume_arg + " needs " + dos::grouped(out.needed) + " bytes, " +
          dos::grouped(out.free_room) + " are free.");
      say("Nothing was unpacked.");
      return 1;
    case un::Status::Broken:
      say("Volume damaged: " + volume_arg + " (" + out.detail + "); the rest of it is lost.");
      break;
  }
  say(summary(out));
  return out.clean() ? 0 : 1;
}
