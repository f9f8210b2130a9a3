// gifs: the pack's art browser. Started by the front end in the pack
// directory; takes no arguments.
#include "browser.h"

int main() {
  RunBrowser();
  return 0;
}
