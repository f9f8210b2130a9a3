// Tests in a real terminal: a tmux server of the test's own, one pane
// (80x25 unless asked) running a shell command. Keys go in as tmux key
// names or as raw bytes; the screen comes back as text or with its escapes
// (capture-pane -e); the window can be resized and the pane closed.
#pragma once
#include <string>
#include <vector>

namespace harness {

// One key press for a pane: a tmux key name ("Up", "F5", "C-a") or bytes
// sent as they are (printable characters, UTF-8 letters, a terminal's
// escape sequences).
struct PaneKey {
  enum class Kind { Name, Bytes } kind;
  std::string value;
  bool operator==(const PaneKey&) const = default;
};

class TmuxPane {
 public:
  // Starts `command` (run by /bin/sh) in a new pane of cols x rows, in `cwd`.
  TmuxPane(const std::string& command, const std::string& cwd = "/tmp", int cols = 80, int rows = 25);
  ~TmuxPane();
  TmuxPane(const TmuxPane&) = delete;
  TmuxPane& operator=(const TmuxPane&) = delete;

  // tmux key names ("Enter", "Down", "C-c") or literal text with `literal`.
  void send_keys(const std::string& keys, bool literal = false);
  // Keys in one tmux call, in order; a key name alone, bytes alone.
  void send(const std::vector<PaneKey>& keys);
  void send(const PaneKey& key) { send(std::vector<PaneKey>{key}); }
  void press(const std::string& name) { send(PaneKey{PaneKey::Kind::Name, name}); }
  void type(const std::string& bytes) { send(PaneKey{PaneKey::Kind::Bytes, bytes}); }
  // The visible screen as text, one line per row.
  std::string capture() const;
  // With the colour and attribute escapes, trailing blanks kept
  // (capture-pane -e -N): a blank may carry a background colour.
  std::string capture_with_escapes() const;
  // The same with trailing blanks cut, as tmux cuts them (capture-pane -e).
  std::string capture_with_escapes_trimmed() const;
  // The visible rows, one string a row, always as many as the pane has.
  std::vector<std::string> rows() const;
  // The 25 rows, trailing blanks cut, once the screen has stopped changing.
  std::vector<std::string> settled_rows() const;
  // Waits until the screen holds `text`; false after `timeout_ms`.
  bool wait_for(const std::string& text, int timeout_ms = 5000) const;
  // A tmux format value of the pane, e.g. "#{alternate_on}".
  std::string format(const std::string& fmt) const;
  // The newest program of the pane (the last of its line of children)
  // waits for input: it sits in poll(), as the console does at a key read.
  bool waits_for_input() const;
  int cursor_row() const;  // 0-based; -1 when the pane is gone
  int cursor_col() const;
  bool alive() const;
  // The window takes a new size, as a terminal window resized by its user.
  void resize(int cols, int rows);
  // The pane goes, as a terminal window closed: its programs get SIGHUP.
  void close();
  // Everything the programs write to the terminal from now on is appended
  // to `path` as well (pipe-pane), bytes as sent.
  void copy_output_to(const std::string& path);

 private:
  std::string tmux(const std::string& args) const;
  std::string socket_;
  int rows_;
};

// Waits until a process runs the program at host path `exe` and has had
// no child for a moment: the program is reading a key of its own. False
// after `timeout_ms`.
bool wait_until_childless(const std::string& exe, int timeout_ms = 20000);

// Row `row` (0-based) of a capture's text; empty past its end.
std::string capture_row(const std::string& capture, int row);

}  // namespace harness
