// Screen recognition for the way out. Each row of the table names what
// identifies a screen and the keys that answer it on the way out; the menu
// marker and the interpreter's prompt are found by position.
#include "leave.h"

#include <chrono>
#include <regex>
#include <sstream>
#include <thread>

namespace robust {
namespace {

using Keys = std::vector<Key>;
struct Answer {
  const char* shows;  // text on the screen
  const char* what;   // for the trail
  Keys keys;
};

// In order of precedence: a pause over a picture is answered before the
// picture's own text is looked at, a box before the page under it.
const Answer kAnswers[] = {
    {"Press any key to continue", "pause", {bytes("x")}},
    {"(Y/N)?", "interpreter's question", {bytes("n")}},
    {"Is above Information OK", "confirmation box", {bytes("e")}},
    {"The name of saved file is", "upload notice", {name("Enter")}},
    {"Do you have a sound card?", "sound-card question", {name("Escape"), bytes("n"), name("Enter")}},
    {"Which do you select?", "device menu", {name("Escape"), bytes("1"), name("Enter")}},
    {"to DRAVSTALL the July 1994 Pack?", "installer's question", {name("Escape"), bytes("n"), name("Enter")}},
    {"Do not put", "installer's path question (the default)", {name("Escape"), name("Enter")}},
    {"press any key to return", "now playing", {bytes("x")}},
    {"Press any key to return", "viewer's note", {bytes("x")}},
    {"Esc Spc", "module player", {name("Escape")}},
    {"Press ESC to Exit", "form page", {name("Escape")}},
};

bool blank(const std::string& screen) {
  for (char c : screen)
    if (c != ' ' && c != '\n') return false;
  return true;
}

// The menu marker (two characters 175) at column 25 of rows 8..16: the
// row, 1-based, or 0.
int marker_row(const std::vector<std::string>& rows) {
  for (int r = 8; r <= 16; r += 2) {
    auto g = glyphs(rows[static_cast<size_t>(r - 1)]);
    if (g.size() >= 26 && g[24] == "\xc2\xbb" && g[25] == "\xc2\xbb") return r;
  }
  return 0;
}

}  // namespace

std::string settled_screen(const harness::TmuxPane& pane, int limit_ms) {
  auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(limit_ms);
  std::string last = pane.capture();
  for (;;) {
    std::this_thread::sleep_for(std::chrono::milliseconds(80));
    std::string now = pane.capture();
    if (now == last || std::chrono::steady_clock::now() >= end) return now;
    last = now;
  }
}

LeaveReport leave(ProgramRun& run, int max_steps, int timeout_ms) {
  LeaveReport report;
  harness::TmuxPane& pane = run.pane();
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
  int unknown = 0;
  while (report.steps < max_steps && std::chrono::steady_clock::now() < deadline) {
    if (run.ended()) { report.ended = true; return report; }
    std::string screen = settled_screen(pane);
    if (run.ended()) { report.ended = true; return report; }
    report.last_screen = screen;
    ++report.steps;
    const Answer* answer = nullptr;
    for (const Answer& a : kAnswers)
      if (screen.find(a.shows) != std::string::npos) { answer = &a; break; }
    Keys keys;
    std::string what;
    if (answer) {
      keys = answer->keys;
      what = answer->what;
    } else if (screen.find("(DOS Error") != std::string::npos ||
               (screen.find("Quit") != std::string::npos && screen.find("Retry") != std::string::npos)) {
      report.trail += " [error box: giving up]";
      return report;
    } else if (int row = marker_row(pane.rows()); row > 0) {
      int item = (row - 6) / 2;
      what = "menu item " + std::to_string(item);
      if (item == 5) keys = {name("Enter")};
      else if (item == 4) keys = {name("Down")};
      else keys = {name("Up")};
    } else {
      auto rows = pane.rows();
      int cursor = pane.cursor_row();
      static const std::regex prompt(R"(^[A-Z]:\\[^>]*>)");
      if (cursor >= 0 && cursor < static_cast<int>(rows.size()) && std::regex_search(rows[static_cast<size_t>(cursor)], prompt)) {
        what = "interpreter's prompt";
        keys = {name("Escape"), bytes("exit"), name("Enter")};
      } else if (blank(screen)) {
        what = "blank screen";
        keys = {bytes("x")};
      } else {
        what = "unknown screen";
        keys = {name("Escape")};
        if (++unknown > 8) {
          report.trail += " [unknown screens: giving up]";
          return report;
        }
      }
    }
    if (what != "unknown screen") unknown = 0;
    report.trail += " [" + what + ": " + describe(keys) + "]";
    pane.send(keys);
    // Until the screen answers, or a while.
    for (int i = 0; i < 25 && !run.ended() && pane.capture() == screen; ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  report.ended = run.ended();
  return report;
}

}  // namespace robust
