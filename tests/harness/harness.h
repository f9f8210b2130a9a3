// The program-test harness: runs a pack program on a temporary DOS drive C:
// with a scripted keyboard (the bytes a terminal would send), a COMSPEC that
// logs every command line with the DOS current directory before handing it
// to doscmd, and reads the 80x25 screen back from the console segment.
#pragma once
#include <sys/mman.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "common/screen/screen.h"

namespace harness {

struct LoggedLine {
  std::string dir;   // DOS current directory when the line ran, "C:\DRAVPACK"
  std::string line;  // the command line as handed over after "/C"
  bool operator==(const LoggedLine&) const = default;
};

struct Result {
  int status = -1;                 // exit status of the program
  std::vector<LoggedLine> lines;   // every command line, in order
  screen::Model screen;            // the console after the run
  bool ice_colours = false;        // its blink bit showed as a bright background
  std::string terminal;            // the bytes the programs wrote to the terminal
  std::string errors;              // what they wrote to standard error
  bool timed_out = false;          // killed after Options::timeout_seconds

  // Text of row `row` (0..24) as UTF-8, trailing blanks kept.
  std::string row_text(int row) const;
  // The characters from (col,row), 0-based, of the given length (CP437 bytes).
  std::string text_at(int row, int col, int length) const;
  uint8_t attr_at(int row, int col) const { return screen.cells[row][col].attr; }
  std::vector<std::string> line_texts() const;  // just the lines
};

class Drive {
 public:
  Drive();   // a fresh temporary directory as drive C:
  ~Drive();  // removed again
  Drive(const Drive&) = delete;
  Drive& operator=(const Drive&) = delete;

  const std::string& root() const { return root_; }
  // Host path of a DOS path below C:\ ("DRAVPACK\dravsi\a.ans" or "DRAVPACK/dravsi").
  std::string host(const std::string& dos_path) const;
  void write_file(const std::string& dos_path, const std::string& content) const;
  std::string read_file(const std::string& dos_path) const;
  bool exists(const std::string& dos_path) const;
  void make_dir(const std::string& dos_path) const;
  // Names in a directory, sorted.
  std::vector<std::string> list(const std::string& dos_path) const;

  struct Options {
    std::string keys;                       // bytes the keyboard sends
    std::string start_dir = "\\";           // DOS directory the program starts in
    std::map<std::string, std::string> env; // extra environment ("" value: unset)
    bool log_commands = true;               // COMSPEC is the logging script
    std::string clock;                      // PACK_CLOCK value, empty: real clock
    int timeout_seconds = 60;               // killed after this
  };
  // Runs a program (host path, e.g. bin_path("dravpack")) with arguments.
  Result run(const std::string& program, const Options& options,
             const std::vector<std::string>& args = {}) const;

 private:
  std::string base_;  // holds the drive, the console segment and the command log
  std::string root_;
};

// Waits for an event: true as soon as `done` holds (looked at every 20 ms),
// false when it still does not after `timeout_ms`.
bool wait_until(const std::function<bool()>& done, int timeout_ms = 5000);

// Every byte of a host file; empty when it cannot be read.
std::string read_file(const std::string& path);

// What a shell command writes on its standard output.
std::string shell_output(const std::string& command);
// A text as one word for /bin/sh (in single quotes).
std::string shell_quote(const std::string& text);

// Host path of a built program: build/bin/NAME.
std::string bin_path(const std::string& name);
// Host path of a file of the corpus of files made by others (tests/corpus/REL).
std::string corpus_path(const std::string& rel);

}  // namespace harness
