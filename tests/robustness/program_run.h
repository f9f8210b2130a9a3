// One pack program in a real terminal, started from a shell as a user
// starts it: the shell notes the terminal settings before and after, the
// program's process id and its exit status, so a test can check that the
// terminal came back as the shell had it.
#pragma once
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "pack_drive.h"
#include "harness.h"
#include "key_stream.h"
#include "row_glyphs.h"
#include "tmux.h"

namespace robust {

struct Launch {
  std::string program;                     // host path
  std::vector<std::string> args;
  std::string dir;                         // host directory it starts in
  std::map<std::string, std::string> env;  // besides COMSPEC, DOS_DRIVE_C, PACK_AUDIO=none
  std::vector<std::string> unset;          // variables the program starts without
  std::string user;                        // runs as this user (through setpriv) when not empty
};

class ProgramRun {
 public:
  ProgramRun(const PackDrive& drive, const Launch& launch, int cols = 80, int rows = 25);
  ~ProgramRun();
  ProgramRun(const ProgramRun&) = delete;
  ProgramRun& operator=(const ProgramRun&) = delete;

  harness::TmuxPane& pane() { return *pane_; }
  const harness::TmuxPane& pane() const { return *pane_; }
  bool ended() const;
  bool wait_ended(int timeout_ms) const;
  int status() const;  // the exit status; -1 while it runs
  int pid() const;     // the program's process id; 0 before it started
  bool wait_started(int timeout_ms = 5000) const;
  // stty -g before and after are equal, the normal screen is back and the
  // cursor shows; `why` tells what differs.
  bool terminal_restored(std::string* why) const;
  // The terminal's settings (stty -a) as the shell had them before the
  // program, and as they are now, whoever holds the terminal.
  std::string settings_before() const;
  std::string settings_now() const;
  // Processes still working on the drive (their working directory is on
  // it) besides the test itself.
  std::vector<int> leftover_processes() const;
  std::string leftover_description() const;

 private:
  std::string file(const std::string& name) const;
  std::string drive_root_;
  std::string base_;  // the shell's notes, off the drive
  std::unique_ptr<harness::TmuxPane> pane_;
};

std::string bin(const std::string& name);  // build/bin/NAME

// A program of the pack on the drive, started in its own directory.
Launch in_pack(const PackDrive& d, const std::string& dos_dir, const std::string& program,
               std::vector<std::string> args = {});
// The pack's application form, in its directory.
Launch form(const PackDrive& d);
// The viewer, where this build has it (the pack's copy, else the one
// built); empty without either.
std::string cshow_program(const PackDrive& d);
// The saved application as Debian's dbfread reads it: "records LNAME".
std::string read_application(const std::string& path);

}  // namespace robust
