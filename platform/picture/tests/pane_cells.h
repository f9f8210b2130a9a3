// A tmux pane for the picture tests, read back with capture-pane -e -N:
// the harness's capture drops trailing blanks even when they carry a
// background colour, and a picture's right edge is often such blanks.
#pragma once
#include <string>

#include "terminal_cells.h"

namespace cells_test {

class PicturePane {
 public:
  PicturePane(const std::string& command, const std::string& cwd);
  ~PicturePane();
  PicturePane(const PicturePane&) = delete;
  PicturePane& operator=(const PicturePane&) = delete;

  void send_keys(const std::string& keys);  // tmux key names
  std::string text() const;                 // capture-pane -p
  Grid cells() const;                       // capture-pane -p -e -N, read as cells
  bool wait_for(const std::string& text, int timeout_ms = 5000) const;

 private:
  std::string tmux(const std::string& args) const;
  std::string socket_;
};

}  // namespace cells_test
