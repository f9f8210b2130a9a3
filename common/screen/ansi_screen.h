// Carries out the parsed ANSI.SYS stream on a screen: cursor position and
// moves, save and restore, clear screen and line, attributes and colours,
// wrap on and off. Anything else (key reassignment, reports) is ignored.
#pragma once
#include "common/screen/ansi_parser.h"
#include "common/screen/screen.h"

namespace ansi {

// The attribute after SGR `params` (ESC[...m) from `attr`, as ANSI.SYS
// sets it: for every executor of the stream, on the screen or elsewhere.
uint8_t graphic_rendition(uint8_t attr, const int* params, int count);

class ScreenExecutor final : public Executor {
 public:
  explicit ScreenExecutor(screen::Screen& s) : screen_(s) {}
  void print(uint8_t ch) override;
  void print_run(const uint8_t* bytes, std::size_t length) override;
  void control(uint8_t ch) override;
  void csi(char final, char private_marker, const int* params, int count) override;

 private:
  void select_graphic_rendition(const int* params, int count);  // SGR
  screen::Screen& screen_;
};

}  // namespace ansi
