// A screen sink that counts the rows scrolled off the top: for the tests
// and tools that line our 25 rows up with the whole of a file as drawn.
#pragma once
#include "common/screen/screen.h"

namespace harness {

struct ScrollCounter final : screen::Sink {
  int scrolls = 0;
  void cell_changed(int, int) override {}
  void scrolled_up() override { ++scrolls; }
  void cleared() override {}
  void bell() override {}
};

}  // namespace harness
