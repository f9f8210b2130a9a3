// A real terminal for the robustness tests: a tmux server of the test's
// own with one pane, keys sent as tmux key names or as raw bytes, the
// screen read back, the window resized, and the pane's format values.
// (The shared harness's pane has no raw bytes, resizing or cursor: this is
// the small adapter the tests here need.)
#pragma once
#include <string>
#include <vector>

#include "key_stream.h"

namespace robust {

// The runs of a shell command line through /bin/sh; gives its output.
std::string shell(const std::string& command);
std::string quote(const std::string& text);  // for /bin/sh

class Pane {
 public:
  Pane(const std::string& command, int cols = 80, int rows = 25);
  ~Pane();
  Pane(const Pane&) = delete;
  Pane& operator=(const Pane&) = delete;

  void send(const std::vector<Key>& keys);  // in one tmux call, in order
  void send(const Key& key) { send(std::vector<Key>{key}); }
  void press(const std::string& name) { send(Key{Key::Kind::Name, name}); }
  void type(const std::string& bytes) { send(Key{Key::Kind::Bytes, bytes}); }

  std::string screen() const;               // the visible rows as text
  std::string screen_with_colours() const;  // the same with the colour escapes (capture-pane -e)
  std::vector<std::string> rows() const;    // the same, one string a row, always `rows` of them
  std::string format(const std::string& fmt) const;  // "#{alternate_on}"
  int cursor_row() const;  // 0-based
  bool wait_for(const std::string& text, int timeout_ms = 5000) const;
  void resize(int cols, int rows);
  void close();  // the pane goes, as a terminal window closed: its programs get SIGHUP

 private:
  std::string tmux(const std::string& args) const;
  std::string socket_;
  int rows_;
};

// The glyphs of one captured row (UTF-8 characters), so that columns count
// as the terminal counts them.
std::vector<std::string> glyphs(const std::string& row);

}  // namespace robust
