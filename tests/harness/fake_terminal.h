// A terminal played by the test: a pseudo-terminal whose far side answers
// the pack's start-up queries as a given kind of terminal would (or not at
// all, or late), records every byte the program writes, and types keys.
#pragma once
#include <sys/types.h>

#include <map>
#include <string>
#include <vector>

namespace harness {

struct TerminalProfile {
  std::string version;      // XTVERSION text; empty: no answer
  std::string attributes;   // primary device attributes, e.g. "?63;1;4"; empty: no answer
  bool kitty = false;       // answers the kitty graphics query with OK
  std::string cell;         // answer to CSI 16 t, e.g. "6;20;10"; empty: none
  bool palette = false;     // answers OSC 4 queries
  std::string background;   // answer to OSC 11, e.g. "rgb:ffff/ffff/ffff"; empty: none
  bool truecolour = false;  // answers DECRQSS of SGR with the 24-bit colour set before it
  bool wide = false;        // draws characters of ambiguous width two cells wide
  bool cursor_report = true;  // answers CSI 6 n
  int delay_ms = 0;         // every answer held back this long
  int split_ms = 0;         // an answer string or the attributes come in two parts this far apart
  unsigned short xpixel = 0, ypixel = 0;  // the window in pixels, as TIOCGWINSZ tells
};

// The palette entry the played terminal reports for entry n (its user's own).
std::string user_palette_entry(int n);

class FakeTerminal {
 public:
  // Starts argv[0] with a clean environment (PATH, HOME, TERM=xterm-256color
  // and `env`; "" removes a name). Input and output are the terminal unless
  // `input_tty` or `output_tty` is false (then /dev/null and a pipe).
  FakeTerminal(const TerminalProfile& profile, const std::vector<std::string>& argv,
               const std::map<std::string, std::string>& env = {}, bool input_tty = true,
               bool output_tty = true, int cols = 80, int rows = 25);
  ~FakeTerminal();
  FakeTerminal(const FakeTerminal&) = delete;
  FakeTerminal& operator=(const FakeTerminal&) = delete;

  void type(const std::string& bytes);
  // Runs the terminal until the output holds `text` (after `from`).
  bool wait_for(const std::string& text, int timeout_ms = 5000, std::size_t from = 0);
  // Runs the terminal for a while (answers due meanwhile go out).
  void run_for(int ms);
  // Until the program ends: its exit status, -1 when it did not end in time.
  int wait_exit(int timeout_ms = 5000);
  // Runs the terminal until no program holds it any more (its last writer,
  // the started program's children too, has closed it): true then, false
  // when one still does after `timeout_ms`.
  bool wait_hangup(int timeout_ms = 20000);
  // The started program's children (while it runs) named `name`.
  std::vector<pid_t> children(const std::string& name) const;
  void signal(int sig);
  const std::string& output() const { return output_; }
  // How often the program sent `query`.
  int count(const std::string& query) const;
  // The rows the program left on the normal screen as it ended (after
  // leaving the alternate screen), colours removed, trailing blanks cut.
  std::vector<std::string> last_screen() const;
  pid_t pid() const { return pid_; }

 private:
  void pump(int timeout_ms);
  void answer_new_queries();
  struct Reply {
    long due_ms;
    std::string bytes;
  };
  TerminalProfile profile_;
  int master_ = -1, pipe_ = -1;
  pid_t pid_ = -1;
  int status_ = -1;
  bool ended_ = false;
  bool hung_up_ = false;  // the terminal's far side read its end
  std::string output_;
  std::size_t scanned_ = 0;
  std::vector<Reply> replies_;
};

}  // namespace harness
