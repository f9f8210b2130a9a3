// End-to-end tests in a real terminal: a tmux server of the test's own, one
// 80x25 pane running a shell command; keys go in with send-keys and the
// screen comes back with capture-pane.
#pragma once
#include <string>
#include <vector>

namespace harness {

class TmuxPane {
 public:
  // Starts `command` (run by /bin/sh) in a new 80x25 pane, in `cwd`.
  TmuxPane(const std::string& command, const std::string& cwd = "/tmp", int cols = 80, int rows = 25);
  ~TmuxPane();
  TmuxPane(const TmuxPane&) = delete;
  TmuxPane& operator=(const TmuxPane&) = delete;

  // tmux key names ("Enter", "Down", "C-c") or literal text with `literal`.
  void send_keys(const std::string& keys, bool literal = false);
  // The visible screen as text, one line per row.
  std::string capture() const;
  // With the colour and attribute escapes (capture-pane -e).
  std::string capture_with_escapes() const;
  // The 25 rows, trailing blanks cut, once the screen has stopped changing.
  std::vector<std::string> settled_rows() const;
  // Waits until the screen holds `text`; false after `timeout_ms`.
  bool wait_for(const std::string& text, int timeout_ms = 5000) const;
  // A tmux format value of the pane, e.g. "#{alternate_on}".
  std::string format(const std::string& fmt) const;
  bool alive() const;

 private:
  std::string tmux(const std::string& args) const;
  std::string socket_;
};

}  // namespace harness
