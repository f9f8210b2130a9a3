// The browser on a clock that moves on at every reading, so each palette
// draw starts from a seed of its own: with the fixed PACK_CLOCK of the
// other tests every page comes in the same colours, and a page drawn again
// could not show that it picked anew. The step is seven hundredths: with
// it, no two draws in a row among a run's first dozen come out alike (a
// step of one hundredth moves the seed so little that runs of draws share
// a palette).
#include "browser.h"
#include "common/segment/clock.h"

namespace {

pack_clock::TimeOfDay stepping_clock() {
  static int readings = 0;
  int t = 7 * readings++;
  return {10, 20, (t / 100) % 60, t % 100};
}

}  // namespace

int main() {
  pack_clock::set_source(stepping_clock);
  RunBrowser();
  return 0;
}
