// Peers and the stream interpreter for the tests.
#include "test_tools.h"

#include <sys/wait.h>

#include <cstdio>
#include <fstream>
#include <sstream>

#include "common/screen/ansi_parser.h"
#include "common/screen/ansi_screen.h"
#include "scroll_counter.h"

namespace testing_tools {

Output run(const std::string& command_line) {
  Output o;
  FILE* p = popen(command_line.c_str(), "r");
  if (!p) return o;
  char buf[65536];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, p)) > 0) o.out.append(buf, n);
  int status = pclose(p);
  o.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return o;
}

std::string shell_quoted(const std::string& path) { return "'" + path + "'"; }

Typed type_onto_screen(const std::string& bytes) {
  harness::ScrollCounter counter;
  Typed t;
  std::string shown = bytes.substr(0, bytes.find('\x1a'));
  screen::Screen s(t.model, &counter);
  ansi::Parser parser;
  ansi::ScreenExecutor exec(s);
  parser.feed(reinterpret_cast<const uint8_t*>(shown.data()), shown.size(), exec);
  t.scrolls = counter.scrolls;
  return t;
}

}  // namespace testing_tools
